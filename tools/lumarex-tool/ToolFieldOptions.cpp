/*
 * Parses the command line that sort and filter share into one FieldOptions value. A single pass
 * reads options and file names in any order, and the checks after it require what the chosen
 * command cannot do without. The sortOptions flag selects which command's own options are known,
 * and those of the other are rejected. Any problem gives an empty result, which the callers turn
 * into their own usage message.
 */
#include "ToolFieldOptions.h"

namespace lmx::tool {

std::optional<FieldOptions> parseFieldOptions(const QStringList& args, bool sortOptions)
{
    FieldOptions options;
    bool haveField = false, haveKind = false;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (a == QStringLiteral("--field") && hasValue) {
            bool ok = false;
            const int n = args.at(++i).toInt(&ok);
            if (!ok || n < 1 || n > 13)
                return std::nullopt;
            // Field numbers run from 1 to 13 on the command line and from 0 to 12 in the program:
            // --field 13 is stored as 12.
            options.field = n - 1;
            haveField = true;
        } else if (a == QStringLiteral("--kind") && hasValue) {
            // The position in this list is the stored code, so text is 0, number 1 and date 2.
            // Reordering the names would change what the sort and the filter do.
            const int kind = QStringList{QStringLiteral("text"), QStringLiteral("number"),
                                         QStringLiteral("date")}
                                 .indexOf(args.at(++i));
            if (kind < 0)
                return std::nullopt;
            options.kind = kind;
            haveKind = true;
        } else if (a == QStringLiteral("--case")) {
            options.caseSensitive = true;
        } else if (sortOptions && a == QStringLiteral("--desc")) {
            options.descending = true;
        } else if (!sortOptions && a == QStringLiteral("--op") && hasValue) {
            bool ok = false;
            const int op = args.at(++i).toInt(&ok);
            if (!ok || op < 0 || op > 5)
                return std::nullopt;
            options.op = op;
        } else if (!sortOptions && a == QStringLiteral("--value") && hasValue) {
            // The next argument is taken whatever it looks like, so a filter value may itself
            // begin with "--".
            options.value = args.at(++i);
        } else if (a.startsWith(QStringLiteral("--"))) {
            // Catches unknown options, those of the other command, and known ones that lack their
            // value.
            return std::nullopt;
        } else {
            positional.append(a);
        }
    }
    if (positional.size() != 2 || !haveField || !haveKind)
        return std::nullopt;
    // Both are optionals because 0 is a valid operator and an empty text a valid value, so neither
    // could mark an option that was not given.
    if (!sortOptions && (!options.op || !options.value))
        return std::nullopt;
    options.input = positional.at(0);
    options.output = positional.at(1);
    return options;
}

} // namespace lmx::tool
