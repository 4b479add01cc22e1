#include "setops/CsvExchange.h"

#include "document/CLumarexDoc.h"
#include "document/FinalSetChange.h"
#include "document/ProgramContext.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/InputBudgets.h"
#include "platform/RegularFile.h"
#include "platform/UserInterface.h"
#include "setops/SetOpsSupport.h"

#include <QFileInfo>

#include <cstring>
#include <limits>

namespace lmx {
namespace {

QString sameName(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

// For every cell of the first row, the first field of that name not yet taken; nullopt when
// no cell names a field.
std::optional<QList<int>> headerFields(const QStringList& fieldNames, const QStringList& cells)
{
    std::array<QString, kFieldCount> names;
    for (int f = 0; f < kFieldCount && f < fieldNames.size(); ++f)
        names[size_t(f)] = sameName(fieldNames.at(f));
    std::array<bool, kFieldCount> taken{};
    QList<int> fields;
    bool any = false;
    for (const QString& cell : cells) {
        const QString name = sameName(cell);
        int field = -1;
        for (int f = 0; f < kFieldCount && !name.isEmpty(); ++f) {
            // Marking a field as taken sends a repeated header name to the next field of that
            // name, or to -1 when none is left. With the fields Note, Place, Note, the cells Note,
            // Note, Note give 0, 2, -1.
            if (!taken[size_t(f)] && names[size_t(f)] == name) {
                field = f;
                taken[size_t(f)] = true;
                any = true;
                break;
            }
        }
        fields.append(field);
    }
    if (!any)
        return std::nullopt;
    return fields;
}

} // namespace

QString csvImportActionName()
{
    return QStringLiteral("импорт данных из CSV");
}

CsvImportPlan planCsvImport(const CLumarexDoc& doc, const QByteArray& bytes,
                            std::optional<csv::Separator> separator, qsizetype maxRecords)
{
    return planCsvImport(setops_detail::fieldNames(doc), bytes, separator, maxRecords);
}

namespace {

// What a reading of the file found, the fields column by column, as the set holds them.
struct CsvColumns
{
    csv::Encoding encoding = csv::Encoding::Utf8;
    csv::Separator separator = csv::Separator::Comma;
    bool hasHeader = false;
    QList<int> columnFields;
    QStringList header;
    // The fields of the first `kept` records; a field no column fills is null.
    std::array<QStringList, kFieldCount> fields;
    qsizetype kept = 0;
    // The records the file holds (no more than were asked for).
    qsizetype records = 0;
    QString error;
};

// One reading in one encoding. Nullopt when `strictUtf8` and some byte of the file is not
// UTF-8: the file is then read again as cp1251.
std::optional<CsvColumns> readColumnsAs(const QStringList& fieldNames, QByteArrayView text,
                                        csv::Encoding encoding, bool strictUtf8,
                                        csv::Separator separator, qsizetype maxRecords,
                                        qsizetype keep)
{
    CsvColumns read;
    read.encoding = encoding;
    read.separator = separator;
    // Room for every record at once: a line break per row, and a few more inside quotes.
    qsizetype lineBreaks = 1;
    // An empty file's bytes may have no address at all, which memchr must not be given.
    for (const char *p = text.data(), *end = p + text.size();
         p < end && (p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))); ++p)
        ++lineBreaks;
    for (QStringList& column : read.fields)
        column.reserve(std::min(lineBreaks, keep));

    auto endRecord = [&] {
        if (read.records++ >= keep)
            return;
        ++read.kept;
        for (QStringList& column : read.fields)
            if (column.size() < read.kept)
                column.append(QString());
    };
    auto tooWide = [&](qsizetype cells, int line) {
        if (cells <= read.columnFields.size())
            return false;
        read.error = read.hasHeader
                         ? QStringLiteral("Строка %1: столбцов больше, чем в заголовке (%2).")
                               .arg(line)
                               .arg(read.columnFields.size())
                         : QStringLiteral("Строка %1: столбцов больше, чем полей в наборе (%2).")
                               .arg(line)
                               .arg(kFieldCount);
        return true;
    };
    auto enough = [&] { return maxRecords >= 0 && read.records >= maxRecords; };

    csv::CellReader reader(text, encoding, separator);
    bool first = true;
    while (reader.nextRow()) {
        if (strictUtf8 && reader.sawInvalidUtf8())
            return std::nullopt;
        if (first) {
            first = false;
            QStringList cells;
            bool tooManyCells = false;
            while (!tooManyCells && reader.nextCell()) {
                tooManyCells = cells.size() == budget::kMaxCsvHeaderCells;
                if (!tooManyCells)
                    cells.append(reader.cell().toString());
            }
            if (tooManyCells) {
                read.error = QStringLiteral("Строка %1: столбцов больше %2.")
                                 .arg(reader.line())
                                 .arg(budget::kMaxCsvHeaderCells);
                break;
            }
            if (reader.failed())
                break;
            if (auto fields = headerFields(fieldNames, cells)) {
                read.hasHeader = true;
                read.columnFields = *fields;
                read.header = std::move(cells);
                continue;
            }
            for (int f = 0; f < kFieldCount; ++f)
                read.columnFields.append(f);
            if (tooWide(cells.size(), reader.line()))
                break;
            if (keep > 0)
                for (qsizetype c = 0; c < cells.size(); ++c)
                    read.fields[size_t(c)].append(std::move(cells[c]));
            endRecord();
            if (enough())
                break;
            continue;
        }
        const bool keepRow = read.records < keep;
        qsizetype cells = 0;
        bool wide = false;
        // Refused at the first cell past the width, whatever length the line goes on for.
        while (!wide && reader.nextCell()) {
            wide = tooWide(cells + 1, reader.line());
            if (!wide && keepRow) {
                const int field = read.columnFields.at(cells);
                if (field >= 0)
                    read.fields[size_t(field)].append(reader.cell().toString());
            }
            ++cells;
        }
        if (reader.failed() || wide)
            break;
        endRecord();
        if (enough())
            break;
    }
    if (strictUtf8 && !reader.allUtf8())
        return std::nullopt;
    if (reader.failed())
        read.error = QStringLiteral("Строка %1: %2.").arg(reader.errorLine()).arg(reader.error());
    if (!read.error.isEmpty()) {
        read.fields = {};
        read.kept = 0;
        read.records = 0;
    }
    return read;
}

// Reads no more than `maxRecords` records (-1: all) and keeps the first `keep` of them.
CsvColumns readColumns(const QStringList& fieldNames, QByteArrayView bytes,
                       std::optional<csv::Separator> separator, qsizetype maxRecords,
                       qsizetype keep)
{
    const qsizetype mark = csv::byteOrderMarkLength(bytes);
    const QByteArrayView text = bytes.sliced(mark);
    const csv::Separator sep = separator.value_or(csv::detectSeparator(text));
    if (mark > 0)
        return *readColumnsAs(fieldNames, text, csv::Encoding::Utf8, false, sep, maxRecords, keep);
    if (auto utf8 =
            readColumnsAs(fieldNames, text, csv::Encoding::Utf8, true, sep, maxRecords, keep))
        return std::move(*utf8);
    // Not UTF-8: the code page older spreadsheets on this desktop's neighbours write.
    return *readColumnsAs(fieldNames, text, csv::Encoding::Cp1251, false, sep, maxRecords, keep);
}

} // namespace

CsvImportPlan planCsvImport(const QStringList& fieldNames, const QByteArray& bytes,
                            std::optional<csv::Separator> separator, qsizetype maxRecords)
{
    CsvColumns read =
        readColumns(fieldNames, bytes, separator, maxRecords,
                    maxRecords < 0 ? std::numeric_limits<qsizetype>::max() : maxRecords);
    CsvImportPlan plan;
    plan.encoding = read.encoding;
    plan.separator = read.separator;
    plan.hasHeader = read.hasHeader;
    plan.columnFields = std::move(read.columnFields);
    plan.header = std::move(read.header);
    plan.error = std::move(read.error);
    plan.records.resize(read.kept);
    for (int f = 0; f < kFieldCount; ++f)
        for (qsizetype r = 0; r < read.kept; ++r)
            plan.records[r][size_t(f)] = read.fields[size_t(f)].at(r);
    return plan;
}

bool importFromCsv(CLumarexDoc& doc, const QString& path, std::optional<csv::Separator> separator)
{
    if (doc.isFilterActive())
        return false;
    const qsizetype room = qMax<qsizetype>(0, kRecordLimit - doc.finalSet().recordCount());
    CsvColumns read;
    {
        WaitCursor wait(doc.ui());
        const RegularFileRead file = readRegularFile(path, budget::kMaxCsvFileBytes);
        if (!file.ok()) {
            doc.ui().notify(
                file.refused()
                    ? file.error
                    : QStringLiteral("Не удалось открыть файл %1:\n%2").arg(path, file.error));
            return false;
        }
        const QByteArray& bytes = file.bytes;
        read = readColumns(setops_detail::fieldNames(doc), bytes, separator, -1, room);
    }
    if (!read.error.isEmpty()) {
        doc.ui().notify(QStringLiteral("Файл %1 повреждён.\n%2\nДанные не импортированы.")
                            .arg(path, read.error));
        return false;
    }
    if (read.records == 0) {
        doc.ui().notify(QStringLiteral("В файле %1 нет записей для импорта.").arg(path));
        return false;
    }
    const qsizetype taken = read.kept;
    if (taken == 0) {
        doc.ui().notify(setops_detail::finalLimitText());
        return false;
    }
    {
        FinalSetChange change(doc, csvImportActionName());
        if (!read.columnFields.contains(int(FieldName))) {
            QStringList& names = read.fields[FieldName];
            for (qsizetype i = 0; i < taken; ++i)
                names[i] = QStringLiteral("Импорт %1").arg(i + 1);
        }
        const QString today = doc.context().clock.today().toString(QStringLiteral("dd.MM.yyyy"));
        QStringList& dates = read.fields[FieldDateEntered];
        for (qsizetype i = 0; i < taken; ++i)
            if (dates.at(i).isEmpty())
                dates[i] = today;
        // The columns go over whole: the texts are neither copied nor hashed again.
        CRecordTable& set = change.set();
        const qsizetype before = set.recordCount();
        for (int f = 0; f < kFieldCount; ++f) {
            QStringList& column = set.column(f);
            if (column.isEmpty())
                column = std::move(read.fields[size_t(f)]);
            else
                column.append(std::move(read.fields[size_t(f)]));
        }
        set.column(kIndexKeyColumn).resize(before + taken);
    }
    if (taken < read.records)
        doc.ui().notify(QStringLiteral("Импортировано %1 записей из %2: набор не может содержать "
                                       "более 30000 изображений.")
                            .arg(taken)
                            .arg(read.records));
    return true;
}

bool exportToCsv(CLumarexDoc& doc, const QString& path, csv::Separator separator)
{
    WaitCursor wait(doc.ui());
    const QByteArray bytes = csv::write(setops_detail::fieldNames(doc), doc.finalSet(), separator);
    AtomicFile file(path);
    if (!(file.open() && file.write(bytes) && file.commit())) {
        doc.ui().notify(
            QStringLiteral("Не удалось записать файл %1:\n%2").arg(path, file.errorString()));
        return false;
    }
    doc.ui().showOutcome(QStringLiteral("Записано в %1 — записей: %2")
                             .arg(QFileInfo(path).fileName())
                             .arg(doc.finalSet().recordCount()));
    return true;
}

} // namespace lmx
