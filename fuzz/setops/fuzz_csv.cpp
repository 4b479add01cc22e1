// Any bytes read as CSV, with the separator detected and with each separator given, end in
// rows or in a named line: never a crash or a hang. Rows that parse, written back with the
// writer's quoting, parse again to the same cells.
#include "setops/CsvExchange.h"
#include "setops/CsvText.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void checkRoundTrip(const QString& text, lmx::csv::Separator separator)
{
    const lmx::csv::Table table = lmx::csv::parse(text, separator);
    if (!table.ok()) {
        if (table.errorLine < 1 || !table.rows.isEmpty())
            std::abort();
        return;
    }
    QString written;
    for (const lmx::csv::Row& row : table.rows) {
        if (row.cells.size() == 1 && row.cells.first().isEmpty()) {
            written.append(u"\"\"");
        } else {
            for (qsizetype c = 0; c < row.cells.size(); ++c) {
                if (c > 0)
                    written.append(QChar(char16_t(separator)));
                lmx::csv::appendField(written, row.cells.at(c), separator);
            }
        }
        written.append(u"\r\n");
    }
    const lmx::csv::Table again = lmx::csv::parse(written, separator);
    if (!again.ok() || again.rows.size() != table.rows.size())
        std::abort();
    for (qsizetype r = 0; r < table.rows.size(); ++r)
        if (again.rows.at(r).cells != table.rows.at(r).cells)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList names;
    for (int f = 0; f < lmx::kFieldCount; ++f)
        names.append(QStringLiteral("Поле %1").arg(f));
    const lmx::CsvImportPlan plan = lmx::planCsvImport(names, bytes, std::nullopt);
    if (!plan.ok() && !plan.records.isEmpty())
        std::abort();
    const QString text = lmx::csv::decode(bytes).text;
    for (auto separator :
         {lmx::csv::Separator::Comma, lmx::csv::Separator::Semicolon, lmx::csv::Separator::Tab})
        checkRoundTrip(text, separator);
    return 0;
}
