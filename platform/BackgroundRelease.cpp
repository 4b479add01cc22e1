#include "platform/BackgroundRelease.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace lmx {
namespace {

// Set once the releaser is gone at the program's end; a value let go of later (by another
// static object) is freed where it is.
std::atomic<bool> g_releaserGone{false};

class Releaser
{
public:
    ~Releaser()
    {
        g_releaserGone = true;
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void push(std::unique_ptr<BackgroundRelease::Item> item)
    {
        std::unique_lock lock(m_mutex);
        if (!startLocked()) {
            lock.unlock();
            item.reset(); // no thread to be had: freed here, as before
            return;
        }
        m_items.push_back(std::move(item));
        lock.unlock();
        m_wake.notify_one();
    }

    void waitIdle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_items.empty() && !m_busy; });
    }

private:
    bool startLocked()
    {
        if (m_thread.joinable())
            return true;
        if (m_stopping)
            return false;
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_items.empty(); });
            // What is queued is freed even when the program is ending: nothing is left over.
            if (m_items.empty())
                return;
            std::unique_ptr<BackgroundRelease::Item> item = std::move(m_items.front());
            m_items.pop_front();
            m_busy = true;
            lock.unlock();
            item.reset();
            lock.lock();
            m_busy = false;
            if (m_items.empty())
                m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::unique_ptr<BackgroundRelease::Item>> m_items;
    std::thread m_thread;
    bool m_busy = false;
    bool m_stopping = false;
};

Releaser& releaser()
{
    static Releaser instance;
    return instance;
}

} // namespace

void BackgroundRelease::push(std::unique_ptr<Item> item)
{
    if (g_releaserGone)
        item.reset();
    else
        releaser().push(std::move(item));
}

void BackgroundRelease::waitIdle()
{
    if (!g_releaserGone)
        releaser().waitIdle();
}

} // namespace lmx
