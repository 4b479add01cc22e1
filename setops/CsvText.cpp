/*
 * Converts between CSV text and rows of strings, in both directions. For writing, write builds the
 * whole text in memory, quoting through appendField, and encodes it at the end. For reading,
 * decode turns bytes into text, detectSeparator can guess the separator, and parseRows walks the
 * text once, passing each finished row to a callback. parse is a thin layer over parseRows that
 * collects the rows in a table.
 */
#include "setops/CsvText.h"

#include "platform/Cp1251.h"

#include <QStringDecoder>

#include <array>

namespace lmx::csv {

std::optional<Separator> separatorFromName(QStringView name)
{
    if (name == u",")
        return Separator::Comma;
    if (name == u";")
        return Separator::Semicolon;
    if (name == u"tab" || name == u"\t")
        return Separator::Tab;
    return std::nullopt;
}

QString separatorName(Separator separator)
{
    return separator == Separator::Tab ? QStringLiteral("tab")
                                       : QString(QChar(char16_t(separator)));
}

namespace {

bool needsQuotes(QStringView field, char16_t sep)
{
    for (const QChar c : field)
        if (c == sep || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    return false;
}

} // namespace

void appendField(QString& out, QStringView field, Separator separator)
{
    if (!needsQuotes(field, char16_t(separator))) {
        out.append(field);
        return;
    }
    out.append(u'"');
    qsizetype from = 0;
    // Each pass copies up to and including a quote, then adds a second one. The field a"b is
    // written as "a""b".
    for (qsizetype quote = field.indexOf(u'"'); quote >= 0; quote = field.indexOf(u'"', from)) {
        out.append(field.sliced(from, quote + 1 - from));
        out.append(u'"');
        from = quote + 1;
    }
    out.append(field.sliced(from));
    out.append(u'"');
}

QByteArray write(const QStringList& header, const CRecordTable& set, Separator separator)
{
    const QChar sep{char16_t(separator)};
    // One allocation for the text: the fields, their separators and line ends, and room for
    // some quoting.
    qsizetype size = 1;
    // Each field is counted with one extra character for a separator, and the initial 1 covers the
    // BOM. The line ends are added in the reserve call; too low an estimate only costs a
    // reallocation.
    for (const QString& name : header)
        size += name.size() + 1;
    for (int f = 0; f < kFieldCount; ++f)
        for (qsizetype i = 0; i < set.recordCount(); ++i)
            size += set.field(f, i).size() + 1;
    QString text;
    text.reserve(size + size / 16 + 2 * (set.recordCount() + 1));
    text.append(QChar(0xFEFF)); // the BOM, EF BB BF once encoded
    auto endRow = [&text] { text.append(u"\r\n"); };
    for (qsizetype c = 0; c < header.size(); ++c) {
        if (c > 0)
            text.append(sep);
        appendField(text, header.at(c), separator);
    }
    endRow();
    for (qsizetype i = 0; i < set.recordCount(); ++i) {
        for (int f = 0; f < kFieldCount; ++f) {
            if (f > 0)
                text.append(sep);
            appendField(text, set.field(f, i), separator);
        }
        endRow();
    }
    return text.toUtf8();
}

Decoded decode(const QByteArray& bytes)
{
    QByteArrayView view(bytes);
    // A BOM settles the encoding: invalid bytes after it become replacement characters and do not
    // switch the text to code page 1251.
    if (view.startsWith("\xEF\xBB\xBF"))
        return {QString::fromUtf8(view.sliced(3)), Encoding::Utf8};
    // UTF-8 has to be tried first, because code page 1251 gives a character for nearly any byte
    // and would hardly ever fail. Pure ASCII is therefore reported as Utf8. The error flag is read
    // only after the text is built, since the conversion happens then.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return {std::move(text), Encoding::Utf8};
    return {cp1251::decode(bytes), Encoding::Cp1251};
}

Separator detectSeparator(QStringView text)
{
    constexpr std::array<Separator, 3> candidates{Separator::Comma, Separator::Semicolon,
                                                  Separator::Tab};
    std::array<int, 3> counts{};
    bool quoted = false;
    for (QChar c : text) {
        if (c == u'"') {
            // A doubled quote flips the state twice and so leaves it unchanged.
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == u'\r' || c == u'\n') {
            if (counts != std::array<int, 3>{})
                break;
            continue; // leading empty lines
        }
        for (size_t k = 0; k < candidates.size(); ++k)
            if (c == QChar(char16_t(candidates[k])))
                ++counts[k];
    }
    size_t best = 0;
    // The strict comparison lets the earlier candidate win a tie: 1,5;2 holds one comma and one
    // semicolon and gives the comma.
    for (size_t k = 1; k < candidates.size(); ++k)
        if (counts[k] > counts[best])
            best = k;
    return candidates[best];
}

bool parseRows(QStringView text, Separator separator, const std::function<bool(Row&)>& onRow,
               int* errorLine, QString* error)
{
    const QChar sep{char16_t(separator)};
    qsizetype width = 16;
    Row row;
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    while (i < n) {
        // An empty line is no row.
        if (text[i] == u'\n' || text[i] == u'\r') {
            if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            ++i;
            ++line;
            continue;
        }
        // One row reused: its list keeps its room from row to row.
        row.line = line;
        row.cells.clear();
        // The previous row's width is the guess for this one. Reserving again restores the room
        // when onRow has moved the list away.
        row.cells.reserve(width);
        QString cell;
        bool rowEnded = false;
        while (!rowEnded) {
            if (i < n && text[i] == u'"') {
                // An unclosed quote swallows the rest of the text, so the error names the line of
                // the opening quote, not the last line reached.
                const int quoteLine = line;
                ++i;
                // Whole runs up to each quote, not character by character.
                for (;;) {
                    const qsizetype quote = text.indexOf(u'"', i);
                    const qsizetype runEnd = quote < 0 ? n : quote;
                    const QStringView run = text.sliced(i, runEnd - i);
                    for (qsizetype k = 0; k < run.size(); ++k) {
                        const QChar c = run[k];
                        // CR LF counts as one line break: a CR followed by LF is passed over and
                        // the LF does the counting.
                        if (c == u'\n' ||
                            (c == u'\r' && !(i + k + 1 < n && text[i + k + 1] == u'\n')))
                            ++line;
                    }
                    if (quote < 0) {
                        *errorLine = quoteLine;
                        *error = QStringLiteral("кавычка не закрыта");
                        return false;
                    }
                    // A null cell means that no quoted part was read. Reserving makes it non-null,
                    // which later selects appending to it over a plain copy of the slice.
                    if (cell.isNull())
                        cell.reserve(run.size() + 16);
                    cell.append(run);
                    i = quote;
                    // Two quotes in a row stand for one and the quoted part goes on; a single
                    // quote ends it. Thus "a""b"c gives a"bc.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        cell.append(u'"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
            }
            // Unquoted text, or what follows a closing quote, runs to the separator or line
            // end; a quote within it is an ordinary character, as spreadsheets take it.
            const qsizetype start = i;
            while (i < n && text[i] != sep && text[i] != u'\r' && text[i] != u'\n')
                ++i;
            if (cell.isNull())
                row.cells.append(text.sliced(start, i - start).toString());
            else
                row.cells.append(std::move(cell.append(text.sliced(start, i - start))));
            cell = QString();
            // Another cell always follows a separator, even at the end of the text, so a; gives
            // the cell a and an empty one.
            if (i < n && text[i] == sep) {
                ++i;
                continue;
            }
            if (i < n) {
                if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                    ++i;
                ++i;
                ++line;
            }
            rowEnded = true;
        }
        // The width is taken before the call because onRow may move the cells out.
        width = row.cells.size();
        // A stop asked for by onRow is no error, so the result is still true.
        if (!onRow(row))
            break;
    }
    return true;
}

Table parse(QStringView text, Separator separator, qsizetype maxRows)
{
    Table table;
    const bool ok = parseRows(
        text, separator,
        [&](Row& row) {
            table.rows.append(std::move(row));
            return maxRows < 0 || table.rows.size() < maxRows;
        },
        &table.errorLine, &table.error);
    if (!ok)
        table.rows.clear();
    return table;
}

} // namespace lmx::csv
