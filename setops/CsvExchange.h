#pragma once

#include "document/Fields.h"
#include "setops/CsvText.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace lmx {

class CLumarexDoc;

// What an import of a CSV file would add, worked out before the set changes.
struct CsvImportPlan
{
    csv::Encoding encoding = csv::Encoding::Utf8;
    csv::Separator separator = csv::Separator::Comma;
    bool hasHeader = false;
    // The field each column fills, -1 for a header column no field of the set is named by.
    QList<int> columnFields;
    // The cells of the header row, when there is one.
    QStringList header;
    // The fields as the file gives them; a field no column fills stays empty (null).
    QList<std::array<QString, kFieldCount>> records;
    // Set when the file is malformed: the message names the line, nothing is to be imported.
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// The first row is a header when one of its cells is the name of a field of the set
// (case and surrounding blanks aside); its columns then go to the fields of those names.
// Without a header, column N goes to field N. `maxRecords` limits the rows read (previews).
CsvImportPlan planCsvImport(const QStringList& fieldNames, const QByteArray& bytes,
                            std::optional<csv::Separator> separator, qsizetype maxRecords = -1);
CsvImportPlan planCsvImport(const CLumarexDoc& doc, const QByteArray& bytes,
                            std::optional<csv::Separator> separator, qsizetype maxRecords = -1);

// Adds the records of the file as the Access import does: refused under a filter, the date
// entered is today where the file gives none, no more than the set's limit, one undo point.
// False when nothing was imported; the reason was shown.
bool importFromCsv(CLumarexDoc& doc, const QString& path,
                   std::optional<csv::Separator> separator = std::nullopt);

// Writes the final set (under a filter, the records shown) with the set's field names as the
// header. The file is replaced whole or not at all. False after the failure was shown.
bool exportToCsv(CLumarexDoc& doc, const QString& path, csv::Separator separator);

QString csvImportActionName();

} // namespace lmx
