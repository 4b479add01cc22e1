#pragma once

// The database reader built beside the fuzz targets (MdbHelperSetup.cpp), run as the program
// runs it. What libmdb
// does wrong with a damaged file ends that process and counts as a refused database; a fault
// the sanitizers find in the reader's own code (not in libmdb) aborts the fuzz target, so that
// the reader is fuzzed as well as the program's side of its protocol.
#include "access/AccessError.h"
#include "access/AccessTableReader.h"
#include "access/JetTableAppender.h"
#include "access/MdbHelper.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace lmx::fuzz {

// Where the reader's sanitizer reports go.
inline QTemporaryDir& helperReports()
{
    static QTemporaryDir dir;
    static const bool once = [] {
        const QByteArray log = QFile::encodeName(dir.filePath(QStringLiteral("report")));
        qputenv("ASAN_OPTIONS", "detect_leaks=0:allocator_may_return_null=1:log_path=" + log);
        qputenv("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1:log_path=" + log);
        return true;
    }();
    (void)once;
    return dir;
}

// The reader as the program runs it, stopped well within the fuzzer's time for one input when
// libmdb loops.
inline const MdbHelper& quickHelper()
{
    static const MdbHelper helper = [] {
        MdbHelper h = MdbHelper::standard();
        h.limits.timeLimitMs = 4000;
        h.silenceLimitMs = 1500;
        return h;
    }();
    return helper;
}

// True when the first frame of a report below the sanitizer and the C library lies in the
// libraries the reader runs (libmdb and glib), whose faults the reader exists to contain.
inline bool faultInLibraries(const QString& report)
{
    static const QRegularExpression frame(QStringLiteral(R"(^\s*#\d+ 0x[0-9a-f]+ in (.*)$)"),
                                          QRegularExpression::MultilineOption);
    static const QRegularExpression below(
        QStringLiteral(R"(libasan|libubsan|compiler-rt|sanitizer_common|/libc\.so|libc_start|)"
                       R"(gconv|iconv|__interceptor_|__asan_|__ubsan_|mem(cpy|move|set|cmp)|)"
                       R"(str(len|cpy|ncpy|cmp|dup))"));
    static const QRegularExpression libraries(QStringLiteral(R"(libmdb|libglib)"));
    auto frames = frame.globalMatch(report);
    while (frames.hasNext()) {
        const QString where = frames.next().captured(1);
        if (where.contains(below))
            continue;
        return where.contains(libraries);
    }
    return report.contains(QLatin1String("hard rss limit")) ||
           report.contains(QLatin1String("out of memory"));
}

// Checks and removes the reports of the runs so far; aborts on a fault of the reader's own.
inline void checkHelperReports()
{
    QDir dir(helperReports().path());
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        const QString report =
            file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        file.close();
        file.remove();
        if (!faultInLibraries(report)) {
            std::fprintf(stderr, "the database reader failed in its own code:\n%s\n",
                         report.toUtf8().constData());
            std::abort();
        }
    }
}

// The bytes of an access fixture.
inline QByteArray accessFixture(const char* name)
{
    QFile f(QStringLiteral(LUMAREX_FIXTURES_DIR "/access/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    return f.readAll();
}

// Writes `bytes` as a database in a directory of the process's own; empty when it cannot.
inline QString writeDatabase(const QByteArray& bytes)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.mdb"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

// Reads up to 1000 rows of `readTable` and appends `appends` rows to `appendTable` of the
// database at `path` as the import and the export do, the reader's faults checked after.
// Rows and the documented failure are both answers.
inline void readAndAppend(const QString& path, const QString& readTable, const QString& appendTable,
                          int appends)
{
    try {
        AccessTableReader reader(path, readTable, QLocale::c(),
                                 AccessTableReader::Source::TableOrQuery, {-1, 1000},
                                 quickHelper());
        AccessRow row;
        while (reader.next(row)) {
        }
    } catch (const AccessError&) {
    }
    try {
        JetTableAppender appender(path, appendTable, quickHelper());
        JetTableAppender::Values values;
        values.fill(QStringLiteral("Запись"));
        for (int n = 0; n < appends; ++n)
            appender.append(values);
    } catch (const AccessError&) {
    }
    checkHelperReports();
}

} // namespace lmx::fuzz
