#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace lmx {

// The flag of one request for work off the window's thread (see Executor.h). Copies share it:
// the window keeps one and cancels it when a newer request replaces the old or nobody wants
// the result any more; the task holds another and checks it before and during its work.
class CancelToken
{
public:
    CancelToken() : m_state(std::make_shared<State>()) {}

    void cancel() const
    {
        {
            const std::lock_guard lock(m_state->mutex);
            m_state->cancelled.store(true);
        }
        m_state->wake.notify_all();
    }
    bool isCancelled() const { return m_state->cancelled.load(); }
    // Sleeps until the deadline, or less when the token is cancelled meanwhile. True when it
    // was not cancelled.
    bool sleepUntil(std::chrono::steady_clock::time_point deadline) const
    {
        std::unique_lock lock(m_state->mutex);
        m_state->wake.wait_until(lock, deadline, [this] { return m_state->cancelled.load(); });
        return !m_state->cancelled.load();
    }

private:
    struct State
    {
        std::atomic_bool cancelled{false};
        std::mutex mutex;
        std::condition_variable wake;
    };
    std::shared_ptr<State> m_state;
};

} // namespace lmx
