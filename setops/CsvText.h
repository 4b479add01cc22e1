#pragma once

#include "document/CRecordTable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QStringView>

#include <memory>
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

// The length of the UTF-8 byte order mark `bytes` start with (0 without one). Such a file is
// UTF-8 whatever follows; a second mark right after the first is dropped as well, as a file
// saved twice by a careless writer has it.
qsizetype byteOrderMarkLength(QByteArrayView bytes);

// The candidate found most often outside quotes in the first row that is not empty, the first
// of comma, semicolon, tab on a tie; a comma when none is (a file of one column), whatever
// later rows hold. Read from the bytes: the candidates and the quote are ASCII in both
// encodings.
Separator detectSeparator(QByteArrayView bytes);

// Reads CSV bytes row by row and cell by cell, each cell decoded straight from the bytes into
// one buffer that is reused: a reader of thousands of rows makes no string it does not keep.
// Line breaks inside quotes stay as they are; empty lines carry no row. A quote opens a quoted
// run only at the start of a cell; elsewhere it is an ordinary character, as spreadsheets take
// it.
class CellReader
{
public:
    // `bytes` without a byte order mark. UTF-8 that is not valid becomes U+FFFD, and
    // sawInvalidUtf8() tells.
    CellReader(QByteArrayView bytes, Encoding encoding, Separator separator);

    // Moves to the start of the next row, skipping what is left of the current one; false at
    // the end of the bytes or once the bytes do not parse.
    bool nextRow();
    // 1-based line of the file where the current row starts.
    int line() const { return m_rowLine; }
    // The next cell of the current row into cell(); false at the end of the row, or when the
    // bytes do not parse (failed()).
    bool nextCell();
    // Valid until the next call of nextCell() or nextRow().
    QStringView cell() const { return QStringView(m_buffer.get(), m_size); }

    bool failed() const { return m_errorLine > 0; }
    int errorLine() const { return m_errorLine; }
    QString error() const;

    // Some of the bytes read so far are not UTF-8 (a UTF-8 reader only).
    bool sawInvalidUtf8() const { return m_utf8.hasError(); }
    // Whether all the bytes, those not read yet too, are UTF-8 (a UTF-8 reader only): the
    // encoding of a file is that of all its bytes, whether or not every row was read.
    bool allUtf8();

private:
    void decodeAppend(const unsigned char* from, const unsigned char* to, bool ascii);
    void reserve(qsizetype more);

    const unsigned char* m_p;
    const unsigned char* m_end;
    Encoding m_encoding;
    char m_separator;
    QStringDecoder m_utf8;
    std::unique_ptr<char16_t[]> m_buffer;
    qsizetype m_capacity = 0;
    qsizetype m_size = 0;
    int m_line = 1;
    int m_rowLine = 0;
    int m_errorLine = 0;
    bool m_inRow = false;
};

} // namespace lmx::csv
