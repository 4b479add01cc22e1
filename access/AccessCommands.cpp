#include "access/AccessCommands.h"

#include "access/AccessDialogRequest.h"
#include "access/AccessError.h"
#include "access/AccessTableReader.h"
#include "access/JetTableAppender.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "document/FinalSetChange.h"
#include "document/ProgramContext.h"
#include "platform/Clock.h"
#include "platform/RegularFile.h"

#include <array>
#include <vector>

namespace lmx {
namespace {

// Both the least number of columns a table must have and the number taken from it; further columns
// are ignored.
constexpr int kImportedColumns = 10;

// Runs the dialog until it is cancelled or returns complete values; the remembered choices
// are offered and, on OK, replaced.
bool askForTable(CLumarexDoc& doc, AccessDialogRequest::Kind kind, QString& path, QString& table)
{
    // A reference into the document, so the assignments after the loop are what makes the choices
    // remembered.
    AccessChoice& choice = doc.accessChoice();
    AccessDialogRequest request(kind);
    request.databasePath = choice.databasePath;
    request.tableName =
        kind == AccessDialogRequest::Kind::Import ? choice.importTable : choice.exportTable;
    // The same request goes back into the dialog after a warning, so a value already entered is
    // still there.
    for (;;) {
        if (!doc.ui().runDialog(request))
            return false;
        const auto box = request.invalidBox();
        if (box == AccessDialogRequest::Box::None)
            break;
        doc.ui().notify(AccessDialogRequest::message(box), MessageIcon::Warning);
    }
    // Reached only with complete values; a cancelled dialog leaves the old choices. Import and
    // export share the path but keep separate table names.
    choice.databasePath = request.databasePath;
    (kind == AccessDialogRequest::Kind::Import ? choice.importTable : choice.exportTable) =
        request.tableName;
    path = request.databasePath;
    table = request.tableName;
    return true;
}

void showFailure(CLumarexDoc& doc, const AccessError& error)
{
    doc.ui().notify(error.userMessage(), MessageIcon::Warning);
}

// A FIFO or a device never ends opening or reading: refused before anything opens it.
bool refusedAsNotRegular(CLumarexDoc& doc, const QString& databasePath)
{
    const std::optional<QString> refusal = notRegularFileMessage(databasePath);
    if (refusal)
        doc.ui().notify(*refusal, MessageIcon::Warning);
    return refusal.has_value();
}

} // namespace

bool importFromAccess(CLumarexDoc& doc, const QString& databasePath, const QString& tableName)
{
    if (doc.isFilterActive() || refusedAsNotRegular(doc, databasePath))
        return false;
    return importFromAccess(doc, [&](qsizetype rows) {
        return std::make_unique<AccessTableReader>(
            databasePath, tableName, QLocale::system(), AccessTableReader::Source::TableOrQuery,
            AccessReadLimits{kImportedColumns, qint64(rows)});
    });
}

bool importFromAccess(CLumarexDoc& doc, const AccessReaderFactory& openReader)
{
    if (doc.isFilterActive())
        return false;
    using Fields = std::array<QString, kFieldCount>;
    std::vector<Fields> records;
    const QString today = doc.context().clock.today().toString(QStringLiteral("dd.MM.yyyy"));
    {
        WaitCursor wait(doc.ui());
        try {
            const qsizetype room = qMax<qsizetype>(0, kRecordLimit - doc.finalSet().recordCount());
            const std::unique_ptr<AccessTableReader> reader = openReader(room);
            if (reader->columnCount() < kImportedColumns)
                throw AccessError(QStringLiteral("fewer than 10 columns"));
            // Every row is read before the set changes: a read that fails half-way imports
            // nothing.
            AccessRow row;
            while (qsizetype(records.size()) < room && reader->next(row)) {
                Fields fields;
                fields[FieldName] = QStringLiteral("Импорт %1").arg(records.size() + 1);
                for (int c = 0; c < kImportedColumns; ++c)
                    fields[size_t(FieldUser1 + c)] = row[size_t(c)].value_or(QString());
                fields[FieldDateEntered] = today;
                records.push_back(std::move(fields));
            }
        } catch (const AccessError& error) {
            showFailure(doc, error);
            return false;
        }
    }
    FinalSetChange change(doc, QStringLiteral("импорт данных"));
    CRecordTable& set = change.set();
    for (const Fields& fields : records)
        set.appendFields(fields);
    return true;
}

bool exportToAccess(CLumarexDoc& doc, const QString& databasePath, const QString& tableName)
{
    if (refusedAsNotRegular(doc, databasePath))
        return false;
    int duplicates = 0;
    int missingKeys = 0;
    {
        WaitCursor wait(doc.ui());
        try {
            JetTableAppender appender(databasePath, tableName);
            const CRecordTable& set = doc.finalSet(); // under a filter: the records shown
            appender.reserveRows(set.recordCount());
            for (qsizetype i = 0; i < set.recordCount(); ++i) {
                JetTableAppender::Values values;
                for (int f = 0; f < kFieldCount; ++f)
                    values[size_t(f)] = set.field(f, i);
                appender.append(values);
            }
            appender.commit();
            duplicates = appender.rowsRefusedDuplicateKey();
            missingKeys = appender.rowsRefusedNullKey();
        } catch (const AccessError& error) {
            showFailure(doc, error);
            return false;
        }
    }
    // The table's keys turned these records away; saying nothing would report them as
    // exported.
    if (duplicates > 0)
        doc.ui().notify(
            QStringLiteral("Таблица не приняла %1 записей: повторяющиеся значения ключа.")
                .arg(duplicates),
            MessageIcon::Warning);
    if (missingKeys > 0)
        doc.ui().notify(QStringLiteral("Таблица не приняла %1 записей: пустое значение ключа.")
                            .arg(missingKeys),
                        MessageIcon::Warning);
    doc.ui().showOutcome(QStringLiteral("Экспортировано в таблицу «%1» — записей: %2")
                             .arg(tableName)
                             .arg(doc.finalSet().recordCount() - duplicates - missingKeys));
    return true;
}

namespace {

void runTableDialog(CLumarexDoc& doc, AccessDialogRequest::Kind kind)
{
    QString path;
    QString table;
    // The results of the two flows below are dropped, as the flows show their own messages.
    if (!askForTable(doc, kind, path, table))
        return;
    if (kind == AccessDialogRequest::Kind::Import)
        importFromAccess(doc, path, table);
    else
        exportToAccess(doc, path, table);
}

} // namespace

std::span<const CommandEntry<CLumarexDoc>> accessCommands()
{
    using E = CommandEntry<CLumarexDoc>;
    // Static, because the returned span points into it after the function has ended.
    static constexpr std::array table{
        E{cmd::ImportAccess,
          [](CLumarexDoc& doc, int) { runTableDialog(doc, AccessDialogRequest::Kind::Import); },
          [](const CLumarexDoc& doc) { return !doc.isFilterActive(); },
          "CLumarexDoc::ImportFromAccess"},
        E{cmd::ExportAccess,
          [](CLumarexDoc& doc, int) { runTableDialog(doc, AccessDialogRequest::Kind::Export); },
          [](const CLumarexDoc& doc) { return !doc.finalSet().isEmpty(); },
          "CLumarexDoc::ExportToAccess"},
    };
    return table;
}

bool handleAccessCommand(CLumarexDoc& doc, int command)
{
    return runCommand(accessCommands(), doc, command);
}

} // namespace lmx
