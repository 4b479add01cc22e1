/*
 * Turns CSV bytes into records for the final set and writes that set back out. Planning is kept
 * apart from changing: planCsvImport decodes, settles the separator, maps columns to fields and
 * collects records without touching the document. importFromCsv reads the file, has it planned,
 * and opens a FinalSetChange only once the file and the remaining room allow at least one record.
 */
#include "setops/CsvExchange.h"

#include "document/CLumarexDoc.h"
#include "document/FinalSetChange.h"
#include "document/ProgramContext.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/UserInterface.h"
#include "setops/SetOpsSupport.h"

#include <QFile>

#include <cstring>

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

CsvImportPlan planCsvImport(const QStringList& fieldNames, const QByteArray& bytes,
                            std::optional<csv::Separator> separator, qsizetype maxRecords)
{
    CsvImportPlan plan;
    csv::Decoded decoded = csv::decode(bytes);
    plan.encoding = decoded.encoding;
    plan.separator = separator.value_or(csv::detectSeparator(decoded.text));
    // Room for every row at once: a line break per row, and a few more inside quotes.
    qsizetype lineBreaks = 1;
    // The count starts at 1 for a last row without a line break. It only sizes the list, so a
    // count that is off, as with lone CR line ends, loses no records.
    for (const char *p = bytes.constData(), *end = p + bytes.size();
         (p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) != nullptr; ++p)
        ++lineBreaks;
    plan.records.reserve(maxRecords < 0 ? lineBreaks : std::min(lineBreaks, maxRecords));
    bool first = true;
    auto onRow = [&](csv::Row& row) {
        // Only the first row can be a header. A header yields no record and does not count towards
        // maxRecords; when no cell matches a field, the same row goes on to be stored as data.
        if (first) {
            first = false;
            if (auto fields = headerFields(fieldNames, row.cells)) {
                plan.hasHeader = true;
                plan.columnFields = *fields;
                return true;
            }
            for (int f = 0; f < kFieldCount; ++f)
                plan.columnFields.append(f);
        }
        // Every cell counts, also an empty one after a trailing separator or one in an unmapped
        // column: under a header of three columns, a;b;c; has four cells and is refused. Shorter
        // rows pass and leave the fields of their absent columns null.
        if (row.cells.size() > plan.columnFields.size()) {
            plan.error =
                plan.hasHeader
                    ? QStringLiteral("Строка %1: столбцов больше, чем в заголовке (%2).")
                          .arg(row.line)
                          .arg(plan.columnFields.size())
                    : QStringLiteral("Строка %1: столбцов больше, чем полей в наборе (%2).")
                          .arg(row.line)
                          .arg(kFieldCount);
            // parseRows takes this as a plain stop and returns true, so the message set here is
            // not overwritten after the call.
            return false;
        }
        std::array<QString, kFieldCount> fields;
        for (qsizetype c = 0; c < row.cells.size(); ++c) {
            const int field = plan.columnFields.at(c);
            if (field >= 0)
                fields[size_t(field)] = std::move(row.cells[c]);
        }
        plan.records.append(std::move(fields));
        return maxRecords < 0 || plan.records.size() < maxRecords;
    };
    int errorLine = 0;
    QString error;
    if (!csv::parseRows(decoded.text, plan.separator, onRow, &errorLine, &error))
        plan.error = QStringLiteral("Строка %1: %2.").arg(errorLine).arg(error);
    // An error late in the file also drops the records collected before it, so a failed plan never
    // carries part of a file.
    if (!plan.ok())
        plan.records.clear();
    return plan;
}

bool importFromCsv(CLumarexDoc& doc, const QString& path, std::optional<csv::Separator> separator)
{
    if (doc.isFilterActive())
        return false;
    CsvImportPlan plan;
    {
        WaitCursor wait(doc.ui());
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            doc.ui().notify(
                QStringLiteral("Не удалось открыть файл %1:\n%2").arg(path, file.errorString()));
            return false;
        }
        const QByteArray bytes = file.readAll();
        // readAll returns whatever it got before a failure, so only the error state tells a
        // cut-off read from a complete one.
        if (file.error() != QFileDevice::NoError) {
            doc.ui().notify(
                QStringLiteral("Не удалось прочитать файл %1:\n%2").arg(path, file.errorString()));
            return false;
        }
        plan = planCsvImport(doc, bytes, separator);
    }
    if (!plan.ok()) {
        doc.ui().notify(QStringLiteral("Файл %1 повреждён.\n%2\nДанные не импортированы.")
                            .arg(path, plan.error));
        return false;
    }
    if (plan.records.isEmpty()) {
        doc.ui().notify(QStringLiteral("В файле %1 нет записей для импорта.").arg(path));
        return false;
    }
    // Without a header the columns cover all fields, so generated names appear only when a header
    // has no name column. An empty cell in a name column stays empty.
    const bool nameGiven = plan.columnFields.contains(int(FieldName));
    const QString today = doc.context().clock.today().toString(QStringLiteral("dd.MM.yyyy"));
    // The clamp keeps the room from going negative when the set is already over the limit. With
    // room for 10 and 25 planned records, the first 10 are added and the closing message reports
    // 10 of 25.
    const qsizetype room = qMax<qsizetype>(0, kRecordLimit - doc.finalSet().recordCount());
    const qsizetype taken = qMin(room, plan.records.size());
    if (taken == 0) {
        doc.ui().notify(setops_detail::finalLimitText());
        return false;
    }
    {
        // The block ends the change before the closing message is shown.
        FinalSetChange change(doc, csvImportActionName());
        CRecordTable& set = doc.finalSet();
        for (qsizetype i = 0; i < taken; ++i) {
            std::array<QString, kFieldCount>& fields = plan.records[i];
            if (!nameGiven)
                fields[FieldName] = QStringLiteral("Импорт %1").arg(i + 1);
            if (fields[FieldDateEntered].isEmpty())
                fields[FieldDateEntered] = today;
            // Moving the fields out empties the strings but leaves plan.records at its size, which
            // the comparison below relies on.
            set.appendFields(std::move(fields));
        }
    }
    if (taken < plan.records.size())
        doc.ui().notify(QStringLiteral("Импортировано %1 записей из %2: набор не может содержать "
                                       "более 30000 изображений.")
                            .arg(taken)
                            .arg(plan.records.size()));
    return true;
}

bool exportToCsv(CLumarexDoc& doc, const QString& path, csv::Separator separator)
{
    WaitCursor wait(doc.ui());
    const QByteArray bytes = csv::write(setops_detail::fieldNames(doc), doc.finalSet(), separator);
    AtomicFile file(path);
    // The chain stops at the first failure, so commit is reached only after the write succeeded.
    if (!(file.open() && file.write(bytes) && file.commit())) {
        doc.ui().notify(
            QStringLiteral("Не удалось записать файл %1:\n%2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

} // namespace lmx
