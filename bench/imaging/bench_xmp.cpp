// XMP sidecars of 30000 records (LMX_XMP_RECORDS), each beside its picture and holding what
// digiKam wrote before: the program's merge and atomic write against Exiv2 alone reading the
// same sidecar, changing its model the same way and writing the packet back in place (no
// temporary file, no sync); and the program's read of the fields against Exiv2's plain read
// of the sidecar. Exiv2's XMP parse and serialisation run under the lock they need on several
// threads, in the baseline as in the program. All on every core, each the median of three runs
// after one that warms the page cache.
#include "imaging/Exiv2Setup.h"
#include "imaging/XmpFieldsPacket.h"
#include "imaging/XmpSidecarFiles.h"
#include "platform/AtomicFile.h"
#include "platform/FileNameBytes.h"
#include "platform/ParallelFor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

double medianMs(const std::function<void()>& run)
{
    run();
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

QByteArray loadNow()
{
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? file.readAll().left(14) : QByteArray();
}

XmpRecord recordOf(qsizetype i, int run)
{
    XmpRecord r;
    for (int f = 0; f < kXmpMappableFields; ++f)
        r.names[size_t(f)] = u"Поле %1"_s.arg(f);
    r.values[0] = u"Снимок %1"_s.arg(i);
    r.values[1] = u"Описание снимка %1, запуск %2\nвторая строка"_s.arg(i).arg(run);
    r.values[2] = u"лес; река, горы"_s;
    r.values[11] = u"04.01.2027"_s;
    return r;
}

// Exiv2's own file access and parse, nothing of the program's.
bool exiv2Read(const std::string& path, Exiv2::XmpData& xmp)
{
    Exiv2::FileIo io(path);
    if (io.open("rb") != 0)
        return false;
    const Exiv2::DataBuf bytes = io.read(long(io.size()));
    const std::string packet(reinterpret_cast<const char*>(bytes.pData_), size_t(bytes.size_));
    const auto locked = lockXmpToolkit();
    return Exiv2::XmpParser::decode(xmp, packet) == 0;
}

bool exiv2Write(const std::string& path, const Exiv2::XmpData& xmp)
{
    std::string packet;
    {
        const auto locked = lockXmpToolkit();
        if (Exiv2::XmpParser::encode(packet, xmp,
                                     Exiv2::XmpParser::omitPacketWrapper |
                                         Exiv2::XmpParser::useCompactFormat) != 0)
            return false;
    }
    Exiv2::FileIo io(path);
    return io.open("wb") == 0 && io.write(reinterpret_cast<const Exiv2::byte*>(packet.data()),
                                          long(packet.size())) == long(packet.size());
}

} // namespace

int main()
{
    const int total = qEnvironmentVariableIntValue("LMX_XMP_RECORDS") > 0
                          ? qEnvironmentVariableIntValue("LMX_XMP_RECORDS")
                          : 30000;
    QTemporaryDir dir;
    QFile fixture(QStringLiteral(LUMAREX_SOURCE_DIR "/tests/imaging/xmp/digikam.xmp"));
    if (!fixture.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray foreign = fixture.readAll();
    QStringList pictures(total);
    parallelFor(total, [&](qsizetype i) {
        pictures[i] = dir.filePath(u"p%1.jpg"_s.arg(i));
        QFile picture(pictures[i]);
        picture.open(QIODevice::WriteOnly);
        picture.write("picture");
        QFile sidecar(pictures[i] + u".xmp"_s);
        sidecar.open(QIODevice::WriteOnly);
        sidecar.write(foreign);
    });
    std::printf("%d records, sidecars of %lld bytes from digiKam; %d cores, load %s\n", total,
                qlonglong(foreign.size()), QThread::idealThreadCount(), loadNow().constData());
    initialiseExiv2();
    const XmpFieldMapping mapping = XmpFieldMapping::builtIn();

    // A new value at every run, so that every run writes every file.
    int run = 0;
    std::atomic<int> refused{0};
    // Each sidecar is synced before its rename, its folder once after the run, as the program
    // writes them.
    QSet<QString> folders;
    for (const QString& picture : pictures)
        folders.insert(QFileInfo(picture).absolutePath());
    const double ours = medianMs([&] {
        ++run;
        parallelFor(total, [&](qsizetype i) {
            const XmpWriteOutcome outcome = writeXmpSidecar(pictures[i], recordOf(i, run), mapping);
            if (outcome.status != XmpWriteOutcome::Status::Written && refused++ == 0)
                std::fprintf(stderr, "refused: %s\n", qPrintable(outcome.reason));
        });
        for (const QString& folder : std::as_const(folders))
            AtomicFile::syncDirectory(folder);
    });
    std::atomic<int> failed{0};
    const double exiv2WriteMs = medianMs([&] {
        ++run;
        parallelFor(total, [&](qsizetype i) {
            const std::string path = fileNameToBytes(pictures[i] + u".xmp"_s).toStdString();
            Exiv2::XmpData xmp;
            if (!exiv2Read(path, xmp) ||
                applyXmpFields(xmp, recordOf(i, run), mapping) != XmpApply::Changed ||
                !exiv2Write(path, xmp))
                ++failed;
        });
    });
    // Where the difference lies: the same writes with the file and folder syncs of the atomic
    // writer left out (a figure for the record only, never how the program writes).
    static const AtomicFile::SystemCalls noSync{
        [](const char* path, int flags, unsigned mode) { return ::open(path, flags, mode); },
        [](int) { return 0; }, [](const char* from, const char* to) { return ::rename(from, to); }};
    AtomicFile::setSystemCallsForTests(&noSync);
    const double oursUnsynced = medianMs([&] {
        ++run;
        parallelFor(total, [&](qsizetype i) {
            if (writeXmpSidecar(pictures[i], recordOf(i, run), mapping).status !=
                XmpWriteOutcome::Status::Written)
                ++refused;
        });
    });
    AtomicFile::setSystemCallsForTests(nullptr);
    std::printf("write: %.0f ms, Exiv2 writing the same sidecars %.0f ms: %.2fx (goal 1.2x); "
                "without the syncs %.0f ms: %.2fx; %d refused, %d failed; load %s\n",
                ours, exiv2WriteMs, ours / exiv2WriteMs, oursUnsynced, oursUnsynced / exiv2WriteMs,
                refused.load(), failed.load(), loadNow().constData());

    // The unsynced writes leave dirty pages that the system writes back half a minute later,
    // while a read would run: written now, so that neither read measures that writing.
    for (const QString& folder : std::as_const(folders))
        AtomicFile::syncFileSystem(folder);
    std::array<QString, kXmpMappableFields> names = recordOf(0, 0).names;
    std::atomic<int> notRead{0};
    const double oursRead = medianMs([&] {
        parallelFor(total, [&](qsizetype i) {
            if (readXmpFields(pictures[i], names, mapping).status != XmpReadOutcome::Status::Read)
                ++notRead;
        });
    });
    std::atomic<long> entries{0};
    const double exiv2ReadMs = medianMs([&] {
        parallelFor(total, [&](qsizetype i) {
            Exiv2::XmpData xmp;
            if (!exiv2Read(fileNameToBytes(pictures[i] + u".xmp"_s).toStdString(), xmp))
                ++failed;
            entries += xmp.count();
        });
    });
    std::printf("read: %.0f ms, Exiv2's plain read of the sidecars %.0f ms: %.2fx (goal 1.2x); "
                "%d not read, %d failed; load %s\n",
                oursRead, exiv2ReadMs, oursRead / exiv2ReadMs, notRead.load(), failed.load(),
                loadNow().constData());
    return 0;
}
