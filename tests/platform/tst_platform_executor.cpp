// Work off the caller's thread: order, priority, cancellation, delivery to the owner's thread
// and what the executor's end does to work queued, running and delivered.
#include "platform/CancelToken.h"
#include "platform/Executor.h"
#include "platform/ParallelFor.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace lmx;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// A task that holds its executor's only thread until released.
struct Blocker
{
    QSemaphore entered;
    QSemaphore release;
    std::function<void()> task()
    {
        return [this] {
            entered.release();
            release.acquire();
        };
    }
};

int niceOfThisThread()
{
    return ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
}

} // namespace

class TestExecutor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void higherOrderStartsFirstAndEqualOrdersKeepTheirTurn()
    {
        Executor executor(1);
        Blocker blocker;
        executor.run(blocker.task());
        QVERIFY(blocker.entered.tryAcquire(1, 5000));
        std::mutex mutex;
        std::vector<int> ran;
        for (const auto& [name, order] : {std::pair{1, 0}, {2, 5}, {3, 0}, {4, 9}})
            executor.run(
                [&, name = name] {
                    const std::lock_guard lock(mutex);
                    ran.push_back(name);
                },
                order);
        blocker.release.release();
        QVERIFY(executor.waitForDone(5000));
        QCOMPARE(ran, (std::vector<int>{4, 2, 1, 3}));
    }

    void backgroundThreadsRunNicerThanTheCaller()
    {
        const int callerNice = niceOfThisThread();
        std::atomic<int> normal{-100};
        std::atomic<int> background{-100};
        {
            Executor n(1);
            Executor b(1, Executor::Priority::Background);
            n.run([&] { normal = niceOfThisThread(); });
            b.run([&] { background = niceOfThisThread(); });
        }
        QCOMPARE(normal.load(), callerNice);
        QVERIFY2(background.load() > callerNice, qPrintable(u"nice %1"_s.arg(background.load())));
    }

    void resultsArriveOnTheReceiversThread()
    {
        QObject receiver;
        Executor executor(2);
        QThread* workedOn = nullptr;
        QThread* doneOn = nullptr;
        int result = 0;
        executor.runThen(
            &receiver,
            [&workedOn] {
                workedOn = QThread::currentThread();
                return 42;
            },
            [&](int r) {
                doneOn = QThread::currentThread();
                result = r;
            });
        QTRY_COMPARE(result, 42);
        QVERIFY(workedOn != QThread::currentThread());
        QCOMPARE(doneOn, QThread::currentThread());
        std::future<QString> text = executor.submit([] { return u"готово"_s; });
        QCOMPARE(text.get(), u"готово"_s);
    }

    // Both endings: queued work never starts and nothing reaches the receiver afterwards.
    // The one ending waits for the running task, the other returns while it still runs.
    void theEndDropsQueuedWorkAndDeliversNothing_data()
    {
        QTest::addColumn<bool>("letRunningFinish");
        QTest::newRow("wait for running") << false;
        QTest::newRow("let running finish") << true;
    }
    void theEndDropsQueuedWorkAndDeliversNothing()
    {
        QFETCH(bool, letRunningFinish);
        QObject receiver;
        Blocker blocker;
        std::atomic<bool> runningDone{false};
        std::atomic<bool> queuedRan{false};
        int delivered = 0;
        auto executor =
            std::make_unique<Executor>(1, Executor::Priority::Normal,
                                       letRunningFinish ? Executor::Ending::LetRunningFinish
                                                        : Executor::Ending::WaitForRunning);
        executor->runThen(
            &receiver,
            [&] {
                blocker.task()();
                runningDone = true;
            },
            [&] { ++delivered; });
        executor->runThen(
            &receiver, [&] { queuedRan = true; }, [&] { ++delivered; });
        QVERIFY(blocker.entered.tryAcquire(1, 5000));
        if (letRunningFinish) {
            executor.reset(); // would never return if it waited for the blocked task
            QVERIFY(!runningDone);
            QVERIFY(!Executor::waitForLetGo(50));
            blocker.release.release();
            QVERIFY(Executor::waitForLetGo(5000));
        } else {
            // Released when the end drops this queued task, after delivery has closed.
            struct ReleaseWhenDropped
            {
                QSemaphore* release;
                ~ReleaseWhenDropped() { release->release(); }
            };
            executor->run([r = std::make_shared<ReleaseWhenDropped>(&blocker.release)] {});
            executor.reset(); // returns only once the blocked task is through
        }
        QVERIFY(runningDone);
        QVERIFY(!queuedRan);
        QCoreApplication::processEvents();
        QCOMPARE(delivered, 0);
    }

    void cancellingWakesASleeper()
    {
        CancelToken token;
        const CancelToken held = token; // copies share the flag
        Executor executor(1);
        std::atomic<bool> slept{true};
        const auto start = std::chrono::steady_clock::now();
        executor.run([&] { slept = held.sleepUntil(std::chrono::steady_clock::now() + 60s); });
        QThread::msleep(20);
        token.cancel();
        QVERIFY(executor.waitForDone(5000));
        QVERIFY(!slept);
        QVERIFY(held.isCancelled());
        QVERIFY(std::chrono::steady_clock::now() - start < 30s);
        QVERIFY2(CancelToken().sleepUntil(std::chrono::steady_clock::now() + 1ms),
                 "a fresh token sleeps its time out");
    }

    void parallelForRunsEveryIndexOnceAndStopsWhenAsked()
    {
        std::vector<std::atomic<int>> seen(1000);
        parallelFor(qsizetype(seen.size()), [&](qsizetype i) { ++seen[size_t(i)]; });
        for (const auto& s : seen)
            QCOMPARE(s.load(), 1);
        std::atomic<int> ran{0};
        parallelFor(
            100000, [&](qsizetype) { ++ran; }, [&] { return ran.load() >= 10; });
        QVERIFY2(ran.load() < 1000, qPrintable(QString::number(ran.load())));
        int none = 0;
        parallelFor(0, [&none](qsizetype) { ++none; });
        QCOMPARE(none, 0);
    }
};

QTEST_GUILESS_MAIN(TestExecutor)
#include "tst_platform_executor.moc"
