// Saving and loading a set file of 30000 and 70000 records, against raw read()/write() of the
// same bytes and against a plain writer/parser of the same layout into byte strings (no
// QString, no checks), all in the same run. Also reports the memory of a loaded set with its
// undo snapshot.
#include "document/CLumarexDoc.h"
#include "document/FinalSetChange.h"
#include "document/SetFileArchive.h"
#include "platform/BackgroundRelease.h"
#include "platform/Cp1251.h"
#include "platform/UserInterface.h"

#include <QFile>

#include "support/DocumentFixture.h"
#include "support/NullUserInterface.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <numeric>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

using NullUi = test::NullUserInterface;

struct Fixture
{
    test::TestProgram program;
    NullUi ui;

    QString pathFor(int records) const { return program.path(u"set%1.lmx"_s.arg(records)); }

    std::unique_ptr<CLumarexDoc> makeDocument(int records)
    {
        auto doc = program.newDocument(ui);
        const QString cyr = u"Снимок из архива №"_s;
        const QString lat = u"photo_archive_item_"_s;
        test::setUpFinalSet(*doc, [&](FinalSetChange& change) {
            for (int r = 0; r < records; ++r) {
                std::array<QString, kFieldCount> f;
                for (int k = 0; k < kFieldCount; ++k)
                    f[k] = ((r + k) % 3 == 0 ? cyr : lat) + QString::number(r * 13 + k);
                f[12] = u"/home/user/Pictures/2024/"_s + QString::number(r) + u".jpg"_s;
                change.set().appendFields(f);
            }
        });
        return doc;
    }
};

Fixture& fixture()
{
    // Built at the first call, when a benchmark runs, and not while the benchmarks are being
    // registered; later calls share it until the program exits.
    static Fixture f;
    return f;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The first benchmark to ask for a record count pays for making its file, outside its timed loop;
// later ones find the file there and reuse it.
void ensureFile(int records)
{
    Fixture& fx = fixture();
    if (!QFile::exists(fx.pathFor(records)))
        fx.makeDocument(records)->OnSaveDocument(fx.pathFor(records));
}

std::string rawRead(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY);
    std::string bytes;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, 0, SEEK_SET);
    // resize zero-fills the string before read() overwrites it, so the raw figure includes that
    // fill.
    bytes.resize(static_cast<size_t>(size));
    size_t done = 0;
    // read() may return fewer bytes than asked for, so the loop goes on from done; an error or an
    // early end of file stops it.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return bytes;
}

// Truncates and rewrites the file in place, under its final name. write() may also take only part
// of the data, so the loop continues from the first unwritten byte.
void rawWrite(const QString& path, const char* data, size_t size, bool sync = false)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    if (sync) // what the program's save does before it replaces the old file
        ::fsync(fd);
    ::close(fd);
}

// --- the plain reference: the same layout into std::string, no checks
struct PlainSet
{
    // The 76 scalar values in file order. Their places between the strings are not stored; only
    // the order of the ints() and strs() calls in the parser and writer keeps them.
    std::vector<int32_t> ints;
    // The 18 strings that stand before the columns, also in file order.
    std::vector<std::string> strings;
    // One vector per column, not per record: columns[c][r] is field c of record r.
    std::vector<std::vector<std::string>> columns;
};

// Reads a length and its text, and returns the position just after them. A first byte below 0xFF
// is the length itself; 0xFF announces a 16-bit length, and 0xFFFF in that a 32-bit one. The bytes
// FF 2C 01 mean 0x012C = 300 characters starting at p + 3. No end of buffer is passed in, so p
// must point into a complete set file.
const unsigned char* plainString(const unsigned char* p, std::string& out)
{
    uint32_t len = *p++;
    if (len == 0xFF) {
        len = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
        p += 2;
        if (len == 0xFFFF) {
            // memcpy because p may be unaligned. It takes the bytes in the machine's order, which
            // matches the low-byte-first shifts above on a little-endian machine.
            std::memcpy(&len, p, 4);
            p += 4;
        }
    }
    out.assign(reinterpret_cast<const char*>(p), len);
    return p + len;
}

PlainSet plainParse(const std::string& bytes)
{
    PlainSet s;
    auto p = reinterpret_cast<const unsigned char*>(bytes.data());
    auto ints = [&](int n) {
        for (int i = 0; i < n; ++i) {
            int32_t v;
            std::memcpy(&v, p, 4);
            p += 4;
            s.ints.push_back(v);
        }
    };
    auto strs = [&](int n) {
        for (int i = 0; i < n; ++i) {
            s.strings.emplace_back();
            p = plainString(p, s.strings.back());
        }
    };
    // The fixed part of the layout, as runs of integers and strings. A change to a count here
    // needs the same change in plainWrite, or everything after it is read from the wrong offset.
    ints(10);
    strs(13);
    ints(26 + 1 + 13 + 4 + 4 + 4 + 4);
    strs(2);
    ints(6);
    strs(1);
    ints(4);
    strs(2);
    // Each column carries its own count: two bytes, or FF FF and four more. 30000 is stored as 30
    // 75, while 70000 does not fit in 16 bits and becomes FF FF 70 11 01 00.
    for (int c = 0; c < 13; ++c) {
        uint32_t count = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
        p += 2;
        if (count == 0xFFFF) {
            std::memcpy(&count, p, 4);
            p += 4;
        }
        auto& column = s.columns.emplace_back();
        column.resize(count);
        for (auto& str : column)
            p = plainString(p, str);
    }
    return s;
}

// The inverse of plainString. 254 is written as FE, 255 as FF FF 00, and 300 as FF 2C 01. The
// two-byte form stops at 65533, so 65534 already goes out in the long form.
void plainPutString(std::string& out, const std::string& s)
{
    const uint32_t n = static_cast<uint32_t>(s.size());
    if (n < 255) {
        out.push_back(static_cast<char>(n));
    } else if (n < 0xFFFE) {
        out.push_back('\xff');
        out.push_back(static_cast<char>(n & 0xFF));
        out.push_back(static_cast<char>(n >> 8));
    } else {
        // The first FF says that one byte was too small, the next two that 16 bits were too small;
        // the 32-bit length follows.
        out.append("\xff\xff\xff", 3);
        out.append(reinterpret_cast<const char*>(&n), 4);
    }
    out.append(s);
}

std::string plainWrite(const PlainSet& s)
{
    std::string out;
    // An estimate that spares most regrowth. The integers take 304 of the 500 bytes, leaving 196
    // for the leading strings and the column counts. Each cell is given one length byte, so cells
    // over 254 bytes need more than was reserved, and append then grows the string.
    size_t expected = 500;
    for (const auto& c : s.columns)
        for (const auto& str : c)
            expected += str.size() + 1;
    out.reserve(expected);
    // Declared outside the lambdas so that each run of integers or strings goes on where the
    // previous one stopped.
    size_t ii = 0, si = 0;
    auto ints = [&](int n) {
        for (int i = 0; i < n; ++i, ++ii)
            out.append(reinterpret_cast<const char*>(&s.ints[ii]), 4);
    };
    auto strs = [&](int n) {
        for (int i = 0; i < n; ++i, ++si)
            plainPutString(out, s.strings[si]);
    };
    ints(10);
    strs(13);
    ints(26 + 1 + 13 + 4 + 4 + 4 + 4);
    strs(2);
    ints(6);
    strs(1);
    ints(4);
    strs(2);
    for (const auto& c : s.columns) {
        const uint32_t count = static_cast<uint32_t>(c.size());
        // 65535 itself has to take the long form, because FF FF is the mark for it.
        if (count < 0xFFFF) {
            out.push_back(static_cast<char>(count & 0xFF));
            out.push_back(static_cast<char>(count >> 8));
        } else {
            out.append("\xff\xff", 2);
            out.append(reinterpret_cast<const char*>(&count), 4);
        }
        for (const auto& str : c)
            plainPutString(out, str);
    }
    return out;
}

void setBytes(benchmark::State& state, int records)
{
    state.counters["bytes"] = double(fileBytes(fixture().pathFor(records)).size());
}

void BM_Load(benchmark::State& state)
{
    const int records = int(state.range(0));
    ensureFile(records);
    Fixture& fx = fixture();
    for (auto _ : state) {
        // The document is built and destroyed inside the loop, so both are part of the load time.
        CLumarexDoc doc(fx.program.context, fx.ui);
        const bool ok = doc.OnOpenDocument(fx.pathFor(records));
        benchmark::DoNotOptimize(ok);
    }
    setBytes(state, records);
}

void BM_Load_PlainParser(benchmark::State& state)
{
    const int records = int(state.range(0));
    ensureFile(records);
    for (auto _ : state) {
        // Reading the file, parsing it and freeing the result are all timed, to match what a load
        // by the document covers.
        PlainSet s = plainParse(rawRead(fixture().pathFor(records)));
        benchmark::DoNotOptimize(s.columns.data());
    }
    setBytes(state, records);
}

void BM_Load_RawRead(benchmark::State& state)
{
    const int records = int(state.range(0));
    ensureFile(records);
    for (auto _ : state) {
        std::string bytes = rawRead(fixture().pathFor(records));
        benchmark::DoNotOptimize(bytes.data());
    }
    setBytes(state, records);
}

void BM_Save(benchmark::State& state)
{
    const int records = int(state.range(0));
    auto doc = fixture().makeDocument(records);
    // Each pass saves to the same path, so from the second pass on there is an old file to
    // replace.
    const QString path = fixture().program.path(u"save.lmx"_s);
    for (auto _ : state) {
        const bool ok = doc->OnSaveDocument(path);
        benchmark::DoNotOptimize(ok);
    }
}

// The same save of a set that was opened from its file (its strings lie column by column,
// as the plain writer's do).
void BM_SaveOpened(benchmark::State& state)
{
    const int records = int(state.range(0));
    ensureFile(records);
    CLumarexDoc doc(fixture().program.context, fixture().ui);
    doc.OnOpenDocument(fixture().pathFor(records));
    const QString path = fixture().program.path(u"save-opened.lmx"_s);
    for (auto _ : state) {
        const bool ok = doc.OnSaveDocument(path);
        benchmark::DoNotOptimize(ok);
    }
}

void BM_Save_PlainWriter(benchmark::State& state)
{
    const int records = int(state.range(0));
    // The second argument chooses whether rawWrite calls fsync, which separates the cost of the
    // disk from that of the formatting.
    const bool sync = state.range(1) != 0;
    ensureFile(records);
    const PlainSet s = plainParse(rawRead(fixture().pathFor(records)));
    const QString path = fixture().program.path(u"plain.lmx"_s);
    for (auto _ : state) {
        const std::string bytes = plainWrite(s);
        rawWrite(path, bytes.data(), bytes.size(), sync);
    }
}

void BM_Save_RawWrite(benchmark::State& state)
{
    const int records = int(state.range(0));
    ensureFile(records);
    const std::string bytes = rawRead(fixture().pathFor(records));
    const QString path = fixture().program.path(u"raw.lmx"_s);
    for (auto _ : state)
        rawWrite(path, bytes.data(), bytes.size());
}

// The in-memory halves of load and save, without the file system.
void BM_SerializeLoadOnly(benchmark::State& state)
{
    const int records = int(state.range(0));
    ensureFile(records);
    const QByteArray bytes = fileBytes(fixture().pathFor(records));
    for (auto _ : state) {
        // Document and archive are new in each pass, so none starts from what an earlier one left
        // behind.
        CLumarexDoc doc(fixture().program.context, fixture().ui);
        SetFileArchive ar = SetFileArchive::forLoading(bytes);
        doc.Serialize(ar);
        benchmark::DoNotOptimize(ar.failed());
    }
}

void BM_SerializeStoreOnly(benchmark::State& state)
{
    const int records = int(state.range(0));
    auto doc = fixture().makeDocument(records);
    for (auto _ : state) {
        // The buffer starts empty in each pass, so its growth while storing is timed too.
        QByteArray out;
        SetFileArchive ar = SetFileArchive::forStoring(out);
        doc->Serialize(ar);
        benchmark::DoNotOptimize(out.data());
    }
}

// A document opened from its file with its undo snapshot; shuffled: the records no longer
// lie in the order of their strings, as after a sort.
std::unique_ptr<CLumarexDoc> openedDocument(int records, bool shuffled)
{
    Fixture& fx = fixture();
    ensureFile(records);
    auto doc = fx.program.newDocument(fx.ui);
    doc->OnOpenDocument(fx.pathFor(records));
    doc->RecordUndoPoint(u"удаление данных"_s);
    if (shuffled) {
        test::setUpFinalSet(*doc, [](FinalSetChange& change) {
            CRecordTable& set = change.set();
            std::vector<qsizetype> order(size_t(set.recordCount()));
            std::iota(order.begin(), order.end(), 0);
            std::mt19937 random(7);
            std::shuffle(order.begin(), order.end(), random);
            for (int c = 0; c < kColumnCount; ++c) {
                QStringList column;
                column.reserve(set.recordCount());
                for (qsizetype i : order)
                    column.append(set.column(c).at(i));
                set.column(c) = std::move(column);
            }
        });
    }
    return doc;
}

// Closing a document: what the window's thread waits for when the user closes it. Its
// baseline in the same run: the same sets freed where they are let go of, as a close did
// before, and freeing the plain parser's strings of the same file.
void BM_Close(benchmark::State& state)
{
    const int records = int(state.range(0));
    const bool shuffled = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = openedDocument(records, shuffled);
        state.ResumeTiming();
        doc.reset();
        state.PauseTiming();
        BackgroundRelease::waitIdle(); // the next round starts from a quiet heap
        state.ResumeTiming();
    }
}

void BM_Close_FreedInPlace(benchmark::State& state)
{
    const int records = int(state.range(0));
    const bool shuffled = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = openedDocument(records, shuffled);
        auto sets = std::make_unique<std::array<CRecordTable, 5>>(std::array<CRecordTable, 5>{
            std::move(doc->preliminarySet()), CRecordTable(doc->finalSet()),
            CRecordTable(doc->undoSnapshotA()), CRecordTable(doc->fullSet()),
            CRecordTable(doc->undoSnapshotB())});
        doc.reset();
        BackgroundRelease::waitIdle();
        state.ResumeTiming();
        sets.reset();
    }
}

void BM_Close_PlainStrings(benchmark::State& state)
{
    const int records = int(state.range(0));
    ensureFile(records);
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<PlainSet>(plainParse(rawRead(fixture().pathFor(records))));
        state.ResumeTiming();
        s.reset();
    }
}

size_t heapInUse()
{
    malloc_trim(0);
    // Bytes in blocks currently handed out by glibc's heap. Blocks that malloc maps separately are
    // counted in a different field and are not included.
    return mallinfo2().uordblks;
}

// Memory of a loaded set, then with its undo snapshot, then after an edit of every record
// (the snapshot keeps the old strings alive).
void BM_Memory(benchmark::State& state)
{
    const int records = int(state.range(0));
    ensureFile(records);
    Fixture& fx = fixture();
    for (auto _ : state) {
        // Measured before the document exists, so what the shared fixture already holds drops out
        // of the differences below.
        const size_t base = heapInUse();
        auto doc = fx.program.newDocument(fx.ui);
        doc->OnOpenDocument(fx.pathFor(records));
        const size_t loaded = heapInUse();
        doc->RecordUndoPoint(u"удаление данных"_s);
        const size_t withUndo = heapInUse();
        {
            // The inner block destroys the change object before the next measurement.
            FinalSetChange change(*doc, u"заполнение записей"_s);
            for (qsizetype i = 0; i < doc->finalSet().recordCount(); ++i)
                change.setField(1, i, u"новое значение"_s);
        }
        const size_t afterEdit = heapInUse();
        // All three figures count from base, so they build on one another: the snapshot alone
        // costs with_undo_MiB minus loaded_MiB.
        state.counters["loaded_MiB"] = double(loaded - base) / (1 << 20);
        state.counters["with_undo_MiB"] = double(withUndo - base) / (1 << 20);
        state.counters["after_edit_MiB"] = double(afterEdit - base) / (1 << 20);
    }
}

} // namespace

BENCHMARK(BM_Load)->Arg(30000)->Arg(70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_PlainParser)->Arg(30000)->Arg(70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_RawRead)->Arg(30000)->Arg(70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(30000)->Arg(70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOpened)->Arg(30000)->Arg(70000)->Unit(benchmark::kMillisecond);
// Second argument 1: the plain writer also syncs the file to disk, as the program's save does.
BENCHMARK(BM_Save_PlainWriter)
    ->Args({30000, 0})
    ->Args({70000, 0})
    ->Args({30000, 1})
    ->Args({70000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_RawWrite)->Arg(30000)->Arg(70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializeLoadOnly)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializeStoreOnly)->Arg(30000)->Unit(benchmark::kMillisecond);
// Second argument 1: the records shuffled first, as a sort leaves them.
// Each round opens a set first: a fixed number of rounds.
BENCHMARK(BM_Close)
    ->ArgsProduct({{30000, 70000}, {0, 1}})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Close_FreedInPlace)
    ->ArgsProduct({{30000, 70000}, {0, 1}})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Close_PlainStrings)
    ->Arg(30000)
    ->Arg(70000)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory)->Arg(30000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
