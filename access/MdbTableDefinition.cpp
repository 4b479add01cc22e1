#include "access/MdbTableDefinition.h"

#include "access/MdbHelperRun.h"

namespace lmx {
namespace {

std::uint32_t count(std::int64_t n, std::int64_t most)
{
    if (n < 0 || n > most)
        MdbAnswerReader::broken("a count that cannot be");
    return std::uint32_t(n);
}

} // namespace

MdbTableDefinition MdbTableDefinition::read(const QString& databasePath, const QString& tableName,
                                            const MdbHelper& helper)
{
    MdbHelperRun run(helper, {QStringLiteral("definition"), databasePath, tableName});
    MdbTableDefinition definition = parse(run.answer());
    run.finish();
    return definition;
}

MdbTableDefinition MdbTableDefinition::parse(MdbAnswerReader& answer)
{
    using namespace mdbprotocol;
    MdbTableDefinition d;
    answer.begin();
    d.definitionPage = count(answer.integer(), 0xFFFFFFFF);
    d.logicalIndexes = count(answer.integer(), 0xFFFFFFFF);
    d.realIndexes = count(answer.integer(), 0xFFFFFFFF);
    d.validationRule = answer.boolean();
    const std::uint32_t columns = count(answer.integer(), kMaxColumns);
    for (std::uint32_t c = 0; c < columns; ++c) {
        answer.expect(Row);
        Column column;
        column.type = int(count(answer.integer(), 0xFF));
        column.required = answer.boolean();
        column.validationRule = answer.boolean();
        column.defaultValue = answer.boolean();
        d.columns.push_back(column);
    }
    answer.expect(End);
    if (answer.integer() != columns)
        MdbAnswerReader::broken("a column count other than the columns sent");
    return d;
}

} // namespace lmx
