// A helper thread with a descriptor table of its own holds on to none of the program's
// descriptors, and what it opens stays its own.
#include "platform/OwnDescriptorTable.h"

#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

class TestDescriptorTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A pipe the program closes while the thread lives reaches its end at once: the thread's
    // copy of the write end was let go of. A descriptor the thread opens is no descriptor of
    // the program's, and one of the program's is none of the thread's.
    void threadKeepsNothingOfTheProgram()
    {
        int pipeEnds[2];
        QVERIFY(::pipe2(pipeEnds, O_CLOEXEC) == 0);
        std::atomic<int> stage{0};
        std::atomic<bool> own{false};
        std::atomic<int> opened{-1};
        std::atomic<bool> sawProgramsEnd{true};
        std::atomic<bool> release{false};
        std::thread helper([&] {
            own = lmx::useOwnDescriptorTable();
            sawProgramsEnd = ::fcntl(pipeEnds[0], F_GETFD) != -1;
            opened = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            stage = 1;
            while (!release)
                std::this_thread::yield();
        });
        const auto joined = qScopeGuard([&] {
            release = true;
            helper.join();
        });
        while (stage.load() == 0)
            std::this_thread::yield();
        QVERIFY(own);
        QVERIFY(opened >= 0);
        QVERIFY(!sawProgramsEnd);
        // Under the thread's number the program has another file, or none.
        struct stat null
        {
        }, underNumber{};
        QVERIFY(::stat("/dev/null", &null) == 0);
        QVERIFY(::fstat(opened, &underNumber) != 0 || underNumber.st_rdev != null.st_rdev);

        QCOMPARE(::close(pipeEnds[1]), 0);
        pollfd readEnd{pipeEnds[0], POLLIN, 0};
        QCOMPARE(::poll(&readEnd, 1, 2000), 1);
        char byte = 0;
        QCOMPARE(::read(pipeEnds[0], &byte, 1), ssize_t(0)); // the end, not a wait
        ::close(pipeEnds[0]);
    }
};

QTEST_GUILESS_MAIN(TestDescriptorTable)
#include "tst_platform_descriptortable.moc"
