#include "platform/BackgroundRelease.h"

#include <QString>
#include <QStringList>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// Records where and whether it was destroyed.
struct Witness
{
    struct Record
    {
        std::atomic<int> destroyed{0};
        std::thread::id thread;
    };
    explicit Witness(Record* r) : record(r) {}
    Witness(Witness&& other) noexcept : record(std::exchange(other.record, nullptr)) {}
    ~Witness()
    {
        if (!record)
            return;
        record->thread = std::this_thread::get_id();
        ++record->destroyed;
    }
    Record* record;
};

} // namespace

class TestBackgroundRelease : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void valuesAreDestroyedOnceOffTheCallersThread()
    {
        std::vector<Witness::Record> records(500);
        for (Witness::Record& r : records)
            BackgroundRelease::release(Witness(&r));
        BackgroundRelease::waitIdle();
        for (const Witness::Record& r : records) {
            QCOMPARE(r.destroyed.load(), 1);
            QVERIFY2(r.thread != std::this_thread::get_id(), "freed on the releasing thread");
        }
    }

    // Strings shared with the caller stay whole; the released copies only drop their share.
    void sharedStringsOutliveTheirReleasedCopies()
    {
        QStringList list;
        for (int i = 0; i < 10000; ++i)
            list << u"запись %1"_s.arg(i);
        const QString kept = list.at(1234);
        QVERIFY(!kept.isDetached());
        BackgroundRelease::release(std::move(list));
        BackgroundRelease::waitIdle();
        QVERIFY(kept.isDetached());
        QCOMPARE(kept, u"запись 1234"_s);
    }
};

QTEST_GUILESS_MAIN(TestBackgroundRelease)
#include "tst_platform_backgroundrelease.moc"
