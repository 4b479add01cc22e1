// What telling a set file's version costs, for a file of a 30000-record set's size (10 MiB),
// against the same run's baselines: remembering the bytes read or written (their hash) against
// copying them; a look at a file whose stamp decides (one stat) against a bare stat(); a look
// at a file just written, which its bytes decide, against a bare read() of them.
#include "platform/FileVersion.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kSize = 10 * 1024 * 1024;

const QByteArray& bytes()
{
    static const QByteArray b = [] {
        QByteArray out(kSize, Qt::Uninitialized);
        for (qsizetype i = 0; i < out.size(); ++i)
            out[i] = char((i * 2654435761u) >> 13);
        return out;
    }();
    return b;
}

// A file of those bytes; `old`: last changed a minute ago, so that its stamp decides.
QString fileWith(bool old)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(old ? u"old.lmx"_s : u"fresh.lmx"_s);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes()) != kSize)
        std::abort();
    f.close();
    if (old) {
        timespec times[2]{};
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= 60;
        times[1] = times[0];
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    }
    return path;
}

FileVersion versionOf(const QString& path)
{
    FileVersion v = FileVersion::ofPath(path);
    v.setContents(bytes());
    return v;
}

void BM_RememberBytes(benchmark::State& state)
{
    FileVersion v;
    for (auto _ : state)
        v.setContents(bytes());
    benchmark::DoNotOptimize(v);
    state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_Baseline_CopyBytes(benchmark::State& state)
{
    QByteArray copy(kSize, Qt::Uninitialized);
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes().constData(), size_t(kSize));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_LookStampDecides(benchmark::State& state)
{
    const QString path = fileWith(true);
    FileVersion v = versionOf(path);
    for (auto _ : state)
        if (!v.isCurrentAt(path))
            std::abort();
}

void BM_Baseline_Stat(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(fileWith(true));
    struct stat st
    {};
    for (auto _ : state)
        benchmark::DoNotOptimize(::stat(path.constData(), &st));
}

void BM_LookJustWritten(benchmark::State& state)
{
    const QString path = fileWith(false);
    for (auto _ : state) {
        state.PauseTiming();
        FileVersion v = versionOf(path); // taken at once: its bytes decide every look
        state.ResumeTiming();
        if (!v.isCurrentAt(path))
            std::abort();
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_Baseline_ReadBytes(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(fileWith(false));
    QByteArray buffer(kSize, Qt::Uninitialized);
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (::read(fd, buffer.data(), size_t(kSize)) != kSize)
            std::abort();
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

} // namespace

BENCHMARK(BM_RememberBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_CopyBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookStampDecides)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_Stat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookJustWritten)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_ReadBytes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
