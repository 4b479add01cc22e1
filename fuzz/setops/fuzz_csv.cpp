// Any bytes read as CSV, with the separator detected and with each separator given, end in
// records or in a named line: never a crash or a hang. The reading straight from the bytes must
// give what reading the whole decoded text gives (the model below: the file decoded at once,
// then split); rows that parse, written back with the writer's quoting, parse again to the same
// cells. The writer's bytes must be those of the whole text encoded by Qt, for any fields.
#include "platform/Cp1251.h"
#include "platform/InputBudgets.h"
#include "setops/CsvExchange.h"
#include "setops/CsvText.h"

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

using lmx::kFieldCount;
using lmx::csv::Encoding;
using lmx::csv::Separator;
using Fields = std::array<QString, kFieldCount>;

namespace model {

QString decode(const QByteArray& bytes, Encoding& encoding)
{
    encoding = Encoding::Utf8;
    const QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(view.sliced(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    encoding = Encoding::Cp1251;
    return lmx::cp1251::decode(bytes);
}

Separator detect(QStringView text)
{
    constexpr std::array<Separator, 3> candidates{Separator::Comma, Separator::Semicolon,
                                                  Separator::Tab};
    std::array<int, 3> counts{};
    bool quoted = false;
    bool inRow = false;
    for (QChar c : text) {
        if (c == u'"') {
            quoted = !quoted;
            inRow = true;
            continue;
        }
        if (quoted)
            continue;
        if (c == u'\r' || c == u'\n') {
            if (inRow)
                break;
            continue;
        }
        inRow = true;
        for (size_t k = 0; k < candidates.size(); ++k)
            if (c == QChar(char16_t(candidates[k])))
                ++counts[k];
    }
    size_t best = 0;
    for (size_t k = 1; k < candidates.size(); ++k)
        if (counts[k] > counts[best])
            best = k;
    return candidates[best];
}

struct Row
{
    int line = 0;
    QStringList cells;
};

// The rule of a header row: a cell names a field when, trimmed and without regard to case,
// it equals the field's name; equal names go to the fields in their order, each field to one
// cell at most. Other cells are columns of no field; a row naming no field is no header.
std::optional<QList<int>> headerFields(const QStringList& fieldNames, const QStringList& cells)
{
    std::map<QString, std::deque<int>> unclaimed;
    for (int f = 0; f < std::min<int>(kFieldCount, int(fieldNames.size())); ++f) {
        const QString key = fieldNames[f].trimmed().toCaseFolded();
        if (!key.isEmpty())
            unclaimed[key].push_back(f);
    }
    QList<int> fields(cells.size(), -1);
    for (qsizetype c = 0; c < cells.size(); ++c) {
        const auto it = unclaimed.find(cells[c].trimmed().toCaseFolded());
        if (it == unclaimed.end() || it->second.empty())
            continue;
        fields[c] = it->second.front();
        it->second.pop_front();
    }
    if (std::all_of(fields.cbegin(), fields.cend(), [](int f) { return f < 0; }))
        return std::nullopt;
    return fields;
}

// A row is handed on as soon as it has one cell more than cellLimit() allows.
bool parseRows(QStringView text, Separator separator, const std::function<qsizetype()>& cellLimit,
               const std::function<bool(Row&)>& onRow, int* errorLine, QString* error)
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
        row.cells.reserve(width);
        QString cell;
        bool rowEnded = false;
        while (!rowEnded) {
            if (i < n && text[i] == u'"') {
                const int quoteLine = line;
                ++i;
                // Whole runs up to each quote, not character by character.
                for (;;) {
                    const qsizetype quote = text.indexOf(u'"', i);
                    const qsizetype runEnd = quote < 0 ? n : quote;
                    const QStringView run = text.sliced(i, runEnd - i);
                    for (qsizetype k = 0; k < run.size(); ++k) {
                        const QChar c = run[k];
                        if (c == u'\n' ||
                            (c == u'\r' && !(i + k + 1 < n && text[i + k + 1] == u'\n')))
                            ++line;
                    }
                    if (quote < 0) {
                        *errorLine = quoteLine;
                        *error = QStringLiteral("кавычка не закрыта");
                        return false;
                    }
                    if (cell.isNull())
                        cell.reserve(run.size() + 16);
                    cell.append(run);
                    i = quote;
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
            if (row.cells.size() > cellLimit())
                break;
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
        width = row.cells.size();
        if (!onRow(row))
            break;
    }
    return true;
}

lmx::CsvImportPlan plan(const QStringList& fieldNames, const QByteArray& bytes,
                        std::optional<Separator> separator, qsizetype maxRecords)
{
    lmx::CsvImportPlan plan;
    const QString text = decode(bytes, plan.encoding);
    plan.separator = separator.value_or(detect(text));
    // Room for every row at once: a line break per row, and a few more inside quotes.
    qsizetype lineBreaks = 1;
    for (const char *p = bytes.constData(), *end = p + bytes.size();
         p < end && (p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))); ++p)
        ++lineBreaks;
    plan.records.reserve(maxRecords < 0 ? lineBreaks : std::min(lineBreaks, maxRecords));
    bool first = true;
    auto cellLimit = [&] {
        return first ? lmx::budget::kMaxCsvHeaderCells : plan.columnFields.size();
    };
    auto onRow = [&](Row& row) {
        if (first) {
            first = false;
            if (row.cells.size() > lmx::budget::kMaxCsvHeaderCells) {
                plan.error = QStringLiteral("Строка %1: столбцов больше %2.")
                                 .arg(row.line)
                                 .arg(lmx::budget::kMaxCsvHeaderCells);
                return false;
            }
            if (auto fields = headerFields(fieldNames, row.cells)) {
                plan.hasHeader = true;
                plan.columnFields = *fields;
                plan.header = row.cells;
                return true;
            }
            for (int f = 0; f < kFieldCount; ++f)
                plan.columnFields.append(f);
        }
        if (row.cells.size() > plan.columnFields.size()) {
            plan.error =
                plan.hasHeader
                    ? QStringLiteral("Строка %1: столбцов больше, чем в заголовке (%2).")
                          .arg(row.line)
                          .arg(plan.columnFields.size())
                    : QStringLiteral("Строка %1: столбцов больше, чем полей в наборе (%2).")
                          .arg(row.line)
                          .arg(kFieldCount);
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
    if (!parseRows(text, plan.separator, cellLimit, onRow, &errorLine, &error))
        plan.error = QStringLiteral("Строка %1: %2.").arg(errorLine).arg(error);
    if (!plan.ok())
        plan.records.clear();
    return plan;
}

// The whole text made first, then encoded by Qt.
QByteArray write(const QStringList& header, const lmx::CRecordTable& set, Separator separator)
{
    const QChar sep{char16_t(separator)};
    QString text(QChar(0xFEFF));
    for (qsizetype c = 0; c < header.size(); ++c) {
        if (c > 0)
            text.append(sep);
        lmx::csv::appendField(text, header.at(c), separator);
    }
    text.append(u"\r\n");
    for (qsizetype i = 0; i < set.recordCount(); ++i) {
        for (int f = 0; f < kFieldCount; ++f) {
            if (f > 0)
                text.append(sep);
            lmx::csv::appendField(text, set.field(f, i), separator);
        }
        text.append(u"\r\n");
    }
    return text.toUtf8();
}

} // namespace model

bool sameText(const QString& a, const QString& b)
{
    return a == b && a.isNull() == b.isNull();
}

void compareWithModel(const QStringList& names, const QByteArray& bytes,
                      std::optional<Separator> separator, qsizetype maxRecords)
{
    const lmx::CsvImportPlan read = lmx::planCsvImport(names, bytes, separator, maxRecords);
    const lmx::CsvImportPlan expected = model::plan(names, bytes, separator, maxRecords);
    if (read.ok() != expected.ok() || read.encoding != expected.encoding ||
        read.separator != expected.separator)
        std::abort();
    if (!read.ok()) {
        if (!read.records.isEmpty())
            std::abort();
        if (read.error != expected.error)
            std::abort();
        return;
    }
    if (read.hasHeader != expected.hasHeader || read.columnFields != expected.columnFields ||
        read.header != expected.header || read.records.size() != expected.records.size())
        std::abort();
    for (qsizetype r = 0; r < read.records.size(); ++r)
        for (int f = 0; f < kFieldCount; ++f)
            if (!sameText(read.records.at(r)[size_t(f)], expected.records.at(r)[size_t(f)]))
                std::abort();
}

// Every row's cells, or nullopt when the bytes do not parse.
std::optional<QList<QStringList>> rowsOf(QByteArrayView text, Encoding encoding,
                                         Separator separator)
{
    lmx::csv::CellReader reader(text, encoding, separator);
    QList<QStringList> rows;
    while (reader.nextRow()) {
        QStringList cells;
        while (reader.nextCell())
            cells.append(reader.cell().toString());
        rows.append(cells);
    }
    if (reader.failed()) {
        if (reader.errorLine() < 1)
            std::abort();
        return std::nullopt;
    }
    return rows;
}

void checkRoundTrip(QByteArrayView text, Encoding encoding, Separator separator)
{
    const auto rows = rowsOf(text, encoding, separator);
    if (!rows)
        return;
    QString written;
    for (const QStringList& cells : *rows) {
        if (cells.size() == 1 && cells.first().isEmpty()) {
            written.append(u"\"\"");
        } else {
            for (qsizetype c = 0; c < cells.size(); ++c) {
                if (c > 0)
                    written.append(QChar(char16_t(separator)));
                lmx::csv::appendField(written, cells.at(c), separator);
            }
        }
        written.append(u"\r\n");
    }
    const auto again = rowsOf(written.toUtf8(), Encoding::Utf8, separator);
    if (!again || *again != *rows)
        std::abort();
}

// The bytes taken as UTF-16 units, lone surrogates and all, cut into fields at every 0x0000.
void compareWriterWithModel(const QByteArray& bytes)
{
    const QStringView units(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    const QList<QStringView> parts = units.split(u'\0');
    lmx::CRecordTable set;
    Fields fields;
    for (qsizetype k = 0; k < parts.size(); ++k) {
        fields[size_t(k % kFieldCount)] = parts.at(k).toString();
        if (k % kFieldCount == kFieldCount - 1 || k + 1 == parts.size()) {
            set.appendFields(fields);
            fields = {};
        }
    }
    const QStringList header{parts.value(0).toString(), QStringLiteral("Поле")};
    for (auto separator : {Separator::Comma, Separator::Semicolon, Separator::Tab})
        if (lmx::csv::write(header, set, separator) != model::write(header, set, separator))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList names;
    for (int f = 0; f < kFieldCount; ++f)
        names.append(QStringLiteral("Поле %1").arg(f));
    // A name the fuzzer can reach in a byte or two, so that headers are found.
    names[3] = QStringLiteral("a");
    compareWithModel(names, bytes, std::nullopt, -1);
    compareWithModel(names, bytes, std::nullopt, 2); // a preview
    const qsizetype mark = lmx::csv::byteOrderMarkLength(bytes);
    const QByteArrayView text = QByteArrayView(bytes).sliced(mark);
    const Encoding encoding = lmx::planCsvImport(names, bytes, Separator::Comma, 0).encoding;
    for (auto separator : {Separator::Comma, Separator::Semicolon, Separator::Tab}) {
        compareWithModel(names, bytes, separator, -1);
        checkRoundTrip(text, encoding, separator);
    }
    compareWriterWithModel(bytes);
    return 0;
}
