#pragma once

#include "document/CRecordTable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace lmx::csv {

enum class Separator : char16_t { Comma = u',', Semicolon = u';', Tab = u'\t' };

// "," ";" "tab" (also a literal tab), as the command line and the dialogs name them.
std::optional<Separator> separatorFromName(QStringView name);
QString separatorName(Separator separator);

// The bytes spreadsheets open without asking: UTF-8 with a BOM, a header row, every row ended
// by CR LF, a field quoted when it holds the separator, a quote or a line break.
QByteArray write(const QStringList& header, const CRecordTable& set, Separator separator);
void appendField(QString& out, QStringView field, Separator separator);

enum class Encoding { Utf8, Cp1251 };

struct Decoded
{
    QString text;
    Encoding encoding = Encoding::Utf8;
};

// UTF-8 with or without a BOM; bytes that are not valid UTF-8 are taken as code page 1251,
// the code page older spreadsheets on this desktop's neighbours write.
Decoded decode(const QByteArray& bytes);

// The candidate found most often outside quotes in the first row; a comma when none is.
Separator detectSeparator(QStringView text);

struct Row
{
    int line = 0; // 1-based line of the file where the row starts
    QStringList cells;
};

struct Table
{
    QList<Row> rows;
    // Set when the text does not parse; nothing of it is usable then.
    int errorLine = 0;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Rows of the text. Line breaks inside quotes stay as they are; empty lines carry no row.
// `maxRows` stops early (previews); -1 reads everything.
Table parse(QStringView text, Separator separator, qsizetype maxRows = -1);

// The same rows handed one by one to `onRow` (which may take the cells), without holding them
// all; `onRow` returns false to stop. False when the text does not parse, with the line and
// the reason.
bool parseRows(QStringView text, Separator separator, const std::function<bool(Row&)>& onRow,
               int* errorLine, QString* error);

} // namespace lmx::csv
