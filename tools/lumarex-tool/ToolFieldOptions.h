#pragma once

#include <QStringList>

#include <optional>

namespace lmx::tool {

// The command line of sort and filter: SET.lmx OUT.lmx --field 1-13 --kind text|number|date
// [--case], with --desc for sort and --op 0-5 --value TEXT for filter.
struct FieldOptions
{
    QString input;
    QString output;
    int field = 0; // 0..12
    int kind = 0;
    bool caseSensitive = false;
    bool descending = false;
    std::optional<int> op;
    std::optional<QString> value;
};

// Nothing on a malformed command line.
std::optional<FieldOptions> parseFieldOptions(const QStringList& args, bool sortOptions);

} // namespace lmx::tool
