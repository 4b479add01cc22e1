// Replacing a 10 KiB file (a thumbnail's size) through AtomicFile, in an empty directory and
// in one of 20000 files (a full thumbnail cache, which the leftover sweep reads), against the
// bare sequence of calls it makes (create, write, fsync, rename, fsync of the directory) in
// the same run. The thumbnail cache sweeps once per directory and process.
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kBytes(10 * 1024, 'x');

QString directoryWith(int files)
{
    static QTemporaryDir root;
    const QString dir = root.filePath(u"d%1"_s.arg(files));
    if (QDir().mkpath(dir) && QDir(dir).isEmpty())
        for (int i = 0; i < files; ++i) {
            QFile f(dir + u"/%1.png"_s.arg(i));
            f.open(QIODevice::WriteOnly);
        }
    return dir;
}

void bareReplace(const QByteArray& dir, const QByteArray& target)
{
    const QByteArray temporary = target + ".tmp";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (::write(fd, kBytes.constData(), size_t(kBytes.size())) != kBytes.size())
        std::abort();
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.constData(), target.constData());
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dirFd);
    ::close(dirFd);
}

void BM_Baseline_BareCalls(benchmark::State& state)
{
    const QString dir = directoryWith(int(state.range(0)));
    const QByteArray target = QFile::encodeName(dir + u"/target.png"_s);
    for (auto _ : state)
        bareReplace(QFile::encodeName(dir), target);
}

void BM_AtomicFile(benchmark::State& state)
{
    const QString dir = directoryWith(int(state.range(0)));
    const QString target = dir + u"/target.png"_s;
    for (auto _ : state)
        if (!AtomicFile::writeWhole(target, kBytes, nullptr, 0600))
            state.SkipWithError("write failed");
}

void BM_AtomicFile_SweepOncePerDirectory(benchmark::State& state)
{
    const QString dir = directoryWith(int(state.range(0)));
    const QString target = dir + u"/target.png"_s;
    for (auto _ : state)
        if (!AtomicFile::writeWhole(target, kBytes, nullptr, 0600,
                                    AtomicFile::Sweep::OncePerDirectory))
            state.SkipWithError("write failed");
}

} // namespace

BENCHMARK(BM_Baseline_BareCalls)->Arg(0)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AtomicFile)->Arg(0)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AtomicFile_SweepOncePerDirectory)->Arg(0)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
