#include "platform/Executor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

#include <algorithm>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace lmx {
namespace {

// A nicer CPU share and the idle I/O class, per thread on Linux. Not the idle CPU policy: its
// threads stall for long on a busy machine, and one stalled inside the allocator or the
// kernel's memory map holds up the user-interface thread for whole frames. Set once per
// thread: an unprivileged thread cannot take it back, which is why a background executor's
// threads serve nothing else.
void lowerCurrentThreadPriority()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    const auto tid = id_t(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, tid, 10);
#ifdef SYS_ioprio_set
    constexpr int kWhoProcess = 1;
    constexpr int kClassIdle = 3;
    ::syscall(SYS_ioprio_set, kWhoProcess, int(tid), kClassIdle << 13);
#endif
}

} // namespace

struct Executor::Core
{
    QThreadPool pool;
    Priority priority = Priority::Normal;
    Ending ending = Ending::WaitForRunning;
    QMutex deliverMutex;
    bool closed = false; // under deliverMutex
};

namespace {

// Executors let go of while their tasks ran, kept until those tasks are through.
struct LetGo
{
    QMutex mutex;
    std::vector<std::shared_ptr<void>> cores;
    std::vector<QThreadPool*> pools;
    bool postRoutineAdded = false;

    // Under the mutex.
    void dropIdle()
    {
        for (size_t i = 0; i < pools.size();) {
            if (pools[i]->activeThreadCount() == 0) {
                pools.erase(pools.begin() + qsizetype(i));
                cores.erase(cores.begin() + qsizetype(i));
            } else
                ++i;
        }
    }
};

LetGo& letGo()
{
    static LetGo instance;
    return instance;
}

} // namespace

Executor::Executor(int threads, Priority priority, Ending ending) : m_core(std::make_shared<Core>())
{
    m_core->pool.setMaxThreadCount(std::max(1, threads));
    m_core->priority = priority;
    m_core->ending = ending;
}

Executor::~Executor()
{
    {
        QMutexLocker lock(&m_core->deliverMutex);
        m_core->closed = true;
    }
    m_core->pool.clear();
    if (m_core->ending == Ending::WaitForRunning || m_core->pool.activeThreadCount() == 0) {
        m_core->pool.waitForDone();
        return;
    }
    // The pool must outlive its tasks; the last of them may finish while the program ends,
    // after this thread has gone on: the application object waits for them as it goes.
    LetGo& kept = letGo();
    QMutexLocker lock(&kept.mutex);
    kept.dropIdle();
    kept.pools.push_back(&m_core->pool);
    kept.cores.push_back(std::move(m_core));
    if (!kept.postRoutineAdded && QCoreApplication::instance()) {
        kept.postRoutineAdded = true;
        qAddPostRoutine([] { waitForLetGo(); });
    }
}

void Executor::run(std::function<void()> task, int order)
{
    if (m_core->priority == Priority::Background)
        m_core->pool.start(
            [task = std::move(task)] {
                lowerCurrentThreadPriority();
                task();
            },
            order);
    else
        m_core->pool.start(std::move(task), order);
}

void Executor::deliverVia(const std::shared_ptr<Core>& core, QObject* receiver,
                          std::function<void()> f)
{
    QMutexLocker lock(&core->deliverMutex);
    if (!core->closed)
        QMetaObject::invokeMethod(receiver, std::move(f), Qt::QueuedConnection);
}

void Executor::dropQueued()
{
    m_core->pool.clear();
}

bool Executor::waitForDone(int msecs)
{
    return m_core->pool.waitForDone(msecs);
}

int Executor::maxThreads() const
{
    return m_core->pool.maxThreadCount();
}

int Executor::activeThreads() const
{
    return m_core->pool.activeThreadCount();
}

bool Executor::waitForLetGo(int msecs)
{
    const QDeadlineTimer deadline(msecs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(msecs));
    LetGo& kept = letGo();
    std::vector<std::shared_ptr<void>> cores;
    std::vector<QThreadPool*> pools;
    {
        QMutexLocker lock(&kept.mutex);
        cores = kept.cores;
        pools = kept.pools;
    }
    for (QThreadPool* pool : pools)
        if (!pool->waitForDone(int(deadline.remainingTime())))
            return false;
    QMutexLocker lock(&kept.mutex);
    kept.dropIdle();
    return true;
}

} // namespace lmx
