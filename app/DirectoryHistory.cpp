/*
 * Keeps a most-recent-first directory list for a combo and mirrors it into a fixed array, from
 * which the list can be rebuilt.
 */
#include "app/DirectoryHistory.h"

#include "platform/Cp1251.h"

namespace lmx {

void AddToDirectoryHistory(QStringList& comboItems, DirectoryHistory& history,
                           const QString& directory)
{
    qsizetype match = -1;
    for (qsizetype i = 0; i < comboItems.size(); ++i) {
        if (cp1251::compareNoCase(comboItems[i], directory) == 0) {
            match = i;
            break;
        }
    }
    // A match at index 0 keeps its stored spelling; one further down is removed and comes back on
    // top in the new spelling.
    if (match != 0) {
        if (match > 0)
            comboItems.removeAt(match);
        comboItems.prepend(directory);
    }
    if (comboItems.size() > kDirectoryHistorySize)
        comboItems.removeAt(kDirectoryHistorySize);
    for (qsizetype i = 0; i < comboItems.size() && i < kDirectoryHistorySize; ++i)
        history[i] = comboItems[i];
}

QStringList directoryComboItems(const DirectoryHistory& history)
{
    QStringList items;
    for (const QString& entry : history) {
        if (!entry.isEmpty())
            items.append(entry);
    }
    return items;
}

} // namespace lmx
