#pragma once

#include "platform/Executor.h"

#include <QThread>

#include <algorithm>
#include <atomic>

namespace lmx {

// Runs work(i) for every i below count on every core, the calling thread among them, and
// returns when all are done. Each index runs once; the order is not kept. `work` stops taking
// indexes once `stop` returns true (checked before each). Each helper thread calls
// `startHelper()` first, the calling thread never.
template <class Work, class Stop, class StartHelper>
void parallelFor(qsizetype count, const Work& work, const Stop& stop,
                 const StartHelper& startHelper)
{
    std::atomic<qsizetype> next{0};
    const auto run = [&] {
        for (qsizetype i = next++; i < count && !stop(); i = next++)
            work(i);
    };
    const auto helper = [&] {
        startHelper();
        run();
    };
    const qsizetype helpers =
        std::min<qsizetype>(std::clamp(QThread::idealThreadCount(), 1, 64) - 1, count - 1);
    if (helpers > 0) {
        // The helpers' threads are this call's own and end with it, so startHelper() may
        // change what a thread is (its descriptor table) without reaching other work.
        Executor helping{int(helpers)};
        for (qsizetype t = 0; t < helpers; ++t)
            helping.run(helper);
        run();
        helping.waitForDone();
    } else
        run();
}

template <class Work, class Stop>
void parallelFor(qsizetype count, const Work& work, const Stop& stop)
{
    parallelFor(count, work, stop, [] {});
}

template <class Work> void parallelFor(qsizetype count, const Work& work)
{
    parallelFor(count, work, [] { return false; });
}

} // namespace lmx
