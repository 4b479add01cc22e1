#pragma once

// Work off the window's thread, one way for each need:
// - Work handed off by an object (thumbnails, previews, pages, the pictures of a print, freeing,
//   a parallel loop) runs on an Executor that this object owns as a member: it can drop what
//   is queued, wait for what runs, and its threads carry its Priority (Background: work ahead
//   of the user, at a lower CPU and I/O priority, never sharing a thread with the screen's
//   work). Nothing uses Qt's global pool: work there belongs to nobody, so nobody could wait
//   for it, cancel it or give it a priority, and it outlives whatever it would report to.
// - A request that a newer one can replace carries a CancelToken: the owner cancels it, the
//   task checks it before and during its work, and the result of a cancelled one is dropped.
// - Results come back to the owner's thread only through runThen() or deliver(), queued to a
//   QObject that outlives the executor (its owner). Once the executor's destructor has begun,
//   nothing more is delivered. A caller that blocks on its results (a print drawing page after
//   page) takes futures from submit() instead.
// - The end drops queued work and waits for the running; an owner that must never keep the
//   window waiting (a dialog's preview, an animation that will not stop) lets it finish unseen.
// - A long command the user waits for runs as a ProgressRequest through the user interface
//   (the dialog with Cancel), never on a thread of its own; parallelFor() (ParallelFor.h)
//   spreads a loop over the cores inside such work.
// No other code starts a thread: scripts/test.d/25-threads.sh checks.

#include <QObject>

#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace lmx {

class Executor
{
public:
    enum class Priority {
        Normal,
        Background, // lower CPU share and the idle I/O class, for work ahead of the user
    };
    enum class Ending {
        WaitForRunning,   // the destructor drops what is queued and waits for what runs
        LetRunningFinish, // ... and lets what runs finish unseen: the window never waits for it
    };

    explicit Executor(int threads, Priority priority = Priority::Normal,
                      Ending ending = Ending::WaitForRunning);
    ~Executor();
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    // Queued tasks with a higher order start first; equal orders in the order they came.
    void run(std::function<void()> task, int order = 0);

    // The task's result, for a caller that will block on it.
    template <class Work> auto submit(Work work) -> std::future<std::invoke_result_t<Work&>>
    {
        using Result = std::invoke_result_t<Work&>;
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
        std::future<Result> result = task->get_future();
        run([task] { (*task)(); });
        return result;
    }

    // Runs work() here and then done(its result) on the receiver's thread.
    template <class Work, class Done>
    void runThen(QObject* receiver, Work work, Done done, int order = 0)
    {
        run(
            [core = m_core, receiver, work = std::move(work), done = std::move(done)]() mutable {
                if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
                    work();
                    deliverVia(core, receiver, [done]() mutable { done(); });
                } else {
                    auto result = work();
                    deliverVia(core, receiver, [done, result = std::move(result)]() mutable {
                        done(std::move(result));
                    });
                }
            },
            order);
    }

    // From a task: f runs on the receiver's thread, unless the executor is going by then.
    void deliver(QObject* receiver, std::function<void()> f) const
    {
        deliverVia(m_core, receiver, std::move(f));
    }

    // Forgets the tasks that have not started.
    void dropQueued();
    // True when nothing runs or waits any more; false when the time ran out (-1: no limit).
    bool waitForDone(int msecs = -1);
    int maxThreads() const;
    int activeThreads() const;

    // Tests and benchmarks: waits for the tasks of executors that were let go of running.
    static bool waitForLetGo(int msecs = -1);

private:
    struct Core;
    static void deliverVia(const std::shared_ptr<Core>& core, QObject* receiver,
                           std::function<void()> f);
    std::shared_ptr<Core> m_core;
};

} // namespace lmx
