// The bytes decodes made ahead may hold together: a reservation waits while others hold too
// much, one larger than the whole limit goes alone, and closing ends every wait.
#include "imaging/DecodeBudget.h"

#include <QTest>

#include <atomic>
#include <thread>

using namespace lmx;

class TestImagingDecodeBudget : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void waitsForWhatIsHeld()
    {
        DecodeBudget budget(100);
        QVERIFY(budget.reserve(60));
        QVERIFY(budget.reserve(40));
        std::atomic_bool got{false};
        std::thread waiter([&] { got = budget.reserve(30); });
        QTest::qWait(50);
        QVERIFY2(!got.load(), "went past the limit");
        budget.release(40);
        waiter.join();
        QVERIFY(got.load());
        QCOMPARE(budget.inFlightBytes(), 90);
        QCOMPARE(budget.peakInFlightBytes(), 100);
    }

    void largerThanTheLimitGoesAlone()
    {
        DecodeBudget budget(100);
        QVERIFY(budget.reserve(10));
        std::atomic_bool got{false};
        std::thread waiter([&] { got = budget.reserve(500); });
        QTest::qWait(50);
        QVERIFY(!got.load());
        budget.release(10);
        waiter.join();
        QVERIFY(got.load());
        QCOMPARE(budget.inFlightBytes(), 500);
    }

    void closingEndsTheWaits()
    {
        DecodeBudget budget(100);
        QVERIFY(budget.reserve(100));
        std::atomic_int answer{-1};
        std::thread waiter([&] { answer = budget.reserve(1) ? 1 : 0; });
        QTest::qWait(20);
        budget.close();
        waiter.join();
        QCOMPARE(answer.load(), 0);
        QVERIFY(!budget.reserve(1));
    }
};

QTEST_GUILESS_MAIN(TestImagingDecodeBudget)
#include "tst_imaging_decodebudget.moc"
