#pragma once

#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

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
    const int helpers = std::clamp(QThread::idealThreadCount(), 1, 64) - 1;
    std::vector<std::thread> threads;
    threads.reserve(size_t(std::min<qsizetype>(helpers, std::max<qsizetype>(count - 1, 0))));
    for (qsizetype t = 0; t < helpers && t + 1 < count; ++t)
        threads.emplace_back(helper);
    run();
    for (std::thread& thread : threads)
        thread.join();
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
