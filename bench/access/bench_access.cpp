// Import of the 30010-row table (stopping at the 30000-record working size) through the
// database reader's process, against the same import with the reader's code run in this
// process and against reading the file raw, in the same run; export of 30000 records into an
// empty table against reading and writing the same file raw.
#include "MdbAnswerWriter.h"
#include "MdbTableRows.h"
#include "access/AccessCommands.h"
#include "access/AccessTableReader.h"
#include "access/JetTableAppender.h"
#include "access/ManyIndexTable.h"
#include "document/CLumarexDoc.h"
#include "platform/BackgroundRelease.h"
#include "platform/UserInterface.h"
#include "support/DocumentFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// The reader built beside the benchmarks, as the program finds it beside itself.
const bool kReaderSet = [] {
    setenv("LUMAREX_MDB_HELPER", LUMAREX_MDB_HELPER_PATH, 0);
    return true;
}();

class NullUi final : public IUserInterface
{
public:
    Answer ask(const QString&, Buttons, MessageIcon) override { return Answer::Yes; }
    bool runDialog(DialogRequest&) override { return false; }
    void requestRedraw(Redraw) override {}
    void setStatusText(const QString&) override {}
    void setWaitCursor(bool) override {}
};

QString fixture(const char* name)
{
    const QByteArray dir = qgetenv("LUMAREX_FIXTURES");
    return QString::fromLocal8Bit(dir.isEmpty() ? QByteArray(LUMAREX_FIXTURES_DIR) : dir) +
           u"/access/"_s + QString::fromLatin1(name);
}

struct Program : test::TestProgram
{
    NullUi ui;
};

std::vector<char> readRaw(const QString& path)
{
    std::vector<char> bytes;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return bytes;
    char buffer[1 << 16];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    ::close(fd);
    return bytes;
}

void writeRaw(const QString& path, const std::vector<char>& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return;
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(written);
    ::fsync(fd);
    ::close(fd);
}

// Runs `import` on a new document per iteration; the document is closed, and its records
// freed on the release thread, outside the time measured, so that freeing one iteration's set
// does not run beside the next import.
void importIterations(benchmark::State& state, const std::function<bool(CLumarexDoc&)>& import)
{
    Program program;
    for (auto _ : state) {
        auto doc = std::make_unique<CLumarexDoc>(program.context, program.ui);
        if (!import(*doc) || doc->finalSet().recordCount() != 30000)
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(doc->finalSet().recordCount());
        state.PauseTiming();
        doc.reset();
        BackgroundRelease::waitIdle();
        state.ResumeTiming();
    }
}

void BM_ImportBigTable(benchmark::State& state)
{
    const QString db = fixture("import.mdb");
    importIterations(state, [&](CLumarexDoc& doc) { return importFromAccess(doc, db, u"Big"_s); });
}
BENCHMARK(BM_ImportBigTable)->Unit(benchmark::kMillisecond);

// The reader's answer for the first `rows` rows of ten columns, made in this process as the
// program asks for it: libmdb reads the next rows whenever the bytes so far are taken.
class AnswerInProcess
{
public:
    AnswerInProcess(const QString& db, const QString& table, qint64 rows)
        : m_rows(QFile::encodeName(db), table, MdbTableRows::Source::TableOrQuery, 10),
          m_limit(rows)
    {
        m_out.begin();
        m_out.integer(m_rows.storedRowCount());
        m_out.integer(m_rows.definitionPage());
        m_out.integer(m_rows.columnNames().size());
        for (const QString& name : m_rows.columnNames())
            m_out.text(name);
    }

    bool more(QByteArray& buffer)
    {
        while (m_pending.isEmpty() && !m_ended) {
            if (m_sent < m_limit && m_rows.next(m_out)) {
                ++m_sent;
            } else {
                m_out.end(m_sent);
                m_ended = true;
            }
            m_out.flush();
        }
        if (m_pending.isEmpty())
            return false;
        buffer.append(m_pending);
        m_pending.resize(0);
        return true;
    }

private:
    QByteArray m_pending;
    MdbAnswerWriter m_out{[this](const char* data, qsizetype size) {
        m_pending.append(data, size);
        return true;
    }};
    MdbTableRows m_rows;
    qint64 m_limit;
    qint64 m_sent = 0;
    bool m_ended = false;
};

// The same import with libmdb and the reader's code run in this process: what the import cost
// before the reader had a process of its own, plus the answer's encoding.
void BM_BaselineImportBigTableInProcess(benchmark::State& state)
{
    const QString db = fixture("import.mdb");
    importIterations(state, [&](CLumarexDoc& doc) {
        return importFromAccess(doc, [&](qsizetype rows) {
            auto answer = std::make_shared<AnswerInProcess>(db, u"Big"_s, rows);
            return std::make_unique<AccessTableReader>(
                [answer](QByteArray& buffer) { return answer->more(buffer); }, QLocale::system(),
                AccessReadLimits{10, qint64(rows)});
        });
    });
}
BENCHMARK(BM_BaselineImportBigTableInProcess)->Unit(benchmark::kMillisecond);

// libmdb's plain read of the same 30000 rows in this process, without the text or the set.
void BM_BaselineLibmdbReadInProcess(benchmark::State& state)
{
    const QString db = fixture("import.mdb");
    for (auto _ : state) {
        AnswerInProcess answer(db, u"Big"_s, 30000);
        QByteArray bytes;
        qsizetype total = 0;
        while (answer.more(bytes)) {
            total += bytes.size();
            bytes.resize(0);
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_BaselineLibmdbReadInProcess)->Unit(benchmark::kMillisecond);

void BM_BaselineReadImportFileRaw(benchmark::State& state)
{
    const QString db = fixture("import.mdb");
    for (auto _ : state)
        benchmark::DoNotOptimize(readRaw(db).size());
}
BENCHMARK(BM_BaselineReadImportFileRaw)->Unit(benchmark::kMillisecond);

JetTableAppender::Values record(int i)
{
    JetTableAppender::Values v;
    v[0] = u"IMG_%1.jpg"_s.arg(i);
    for (int f = 1; f <= 10; ++f)
        v[size_t(f)] = (f % 2 ? u"Поле %1 записи %2"_s : u"field %1 of %2"_s).arg(f).arg(i);
    v[11] = u"15.03.2024"_s;
    v[12] = u"/home/user/Pictures/2024/IMG_%1.jpg"_s.arg(i);
    return v;
}

std::vector<JetTableAppender::Values> records30000()
{
    std::vector<JetTableAppender::Values> records;
    for (int i = 1; i <= 30000; ++i)
        records.push_back(record(i));
    return records;
}

// One export of the records into a fresh copy of source; the copy is made before the clock
// starts. Returns the CPU seconds of this thread, or a negative number when a row was refused.
double timedExport(const QString& source, const QString& db, const char* table,
                   const std::vector<JetTableAppender::Values>& records)
{
    QFile::remove(db);
    QFile::copy(source, db);
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    const auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    const double start = cpu();
    JetTableAppender appender(db, QString::fromLatin1(table));
    appender.reserveRows(qsizetype(records.size())); // as the export command does
    for (const auto& values : records)
        appender.append(values);
    appender.commit();
    const double seconds = cpu() - start;
    return appender.rowsAppended() == int(records.size()) ? seconds : -1;
}

// 30000 records into a table of the given file, from a fresh copy each time.
void exportInto(benchmark::State& state, const QString& source, const char* table)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(u"export.mdb"_s);
    const std::vector<JetTableAppender::Values> records = records30000();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(db);
        QFile::copy(source, db);
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        state.ResumeTiming();
        JetTableAppender appender(db, QString::fromLatin1(table));
        appender.reserveRows(qsizetype(records.size())); // as the export command does
        for (const auto& values : records)
            appender.append(values);
        appender.commit();
        if (appender.rowsAppended() != int(records.size()))
            state.SkipWithError("rows refused");
    }
    state.counters["file_MiB"] = double(QFileInfo(db).size()) / (1 << 20);
}

void BM_Export30000Records(benchmark::State& state)
{
    exportInto(state, fixture("export.mdb"), "Images");
}
BENCHMARK(BM_Export30000Records)->Unit(benchmark::kMillisecond);

// The same into a table of 5000 rows whose index on F1 has two levels: every entry keyed,
// the tree laid out anew. The unindexed export above is its anchor.
void BM_Export30000RecordsIndexed(benchmark::State& state)
{
    exportInto(state, fixture("export-indexed.mdb"), "BigIndexed");
}
BENCHMARK(BM_Export30000RecordsIndexed)->Unit(benchmark::kMillisecond);

// The same 13 columns with five indexes, two of them unique, all empty before: the unindexed
// export above is its anchor.
void BM_Export30000RecordsFiveIndexes(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString source = test::copyManyIndexTable(dir, u"five.mdb"_s);
    if (source.isEmpty()) {
        state.SkipWithError("no table of five indexes");
        return;
    }
    exportInto(state, source, "PkF1");
}
BENCHMARK(BM_Export30000RecordsFiveIndexes)->Unit(benchmark::kMillisecond);

// The five-index export and the unindexed one taken in turns, so that both see the same
// machine: the CPU time of each (this thread, the kernel's share of the writes included) and
// their ratio, the cost of keeping five indexes.
void BM_FiveIndexesAgainstUnindexed(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString five = test::copyManyIndexTable(dir, u"five.mdb"_s);
    const QString plain = fixture("export.mdb");
    const QString db = dir.filePath(u"export.mdb"_s);
    const std::vector<JetTableAppender::Values> records = records30000();
    std::vector<double> indexed;
    std::vector<double> unindexed;
    for (auto _ : state) {
        indexed.push_back(timedExport(five, db, "PkF1", records));
        unindexed.push_back(timedExport(plain, db, "Images", records));
        if (indexed.back() < 0 || unindexed.back() < 0)
            state.SkipWithError("rows refused");
    }
    // Medians: a round the machine took away from the thread says nothing of either.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["five_indexes_ms"] = median(indexed) * 1e3;
    state.counters["unindexed_ms"] = median(unindexed) * 1e3;
    state.counters["ratio"] = median(indexed) / std::max(median(unindexed), 1e-9);
}
BENCHMARK(BM_FiveIndexesAgainstUnindexed)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_BaselineReadWriteExportedFileRaw(benchmark::State& state)
{
    // The file an export of 30000 records produces, read and written back raw with a flush.
    QTemporaryDir dir;
    const QString db = dir.filePath(u"export.mdb"_s);
    QFile::copy(fixture("export.mdb"), db);
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    {
        JetTableAppender appender(db, u"Images"_s);
        for (int i = 1; i <= 30000; ++i)
            appender.append(record(i));
        appender.commit();
    }
    const QString copy = dir.filePath(u"copy.mdb"_s);
    for (auto _ : state) {
        const std::vector<char> bytes = readRaw(db);
        writeRaw(copy, bytes);
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_BaselineReadWriteExportedFileRaw)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
