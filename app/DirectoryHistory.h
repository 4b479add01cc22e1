#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace lmx {

inline constexpr int kDirectoryHistorySize = 20;
using DirectoryHistory = std::array<QString, kDirectoryHistorySize>;

// Puts directory at the top of the combo list (moving a case-insensitive match there, keeping
// at most 20 items) and copies the list into the history; history entries beyond the list's
// length keep their values.
void AddToDirectoryHistory(QStringList& comboItems, DirectoryHistory& history,
                           const QString& directory);

// The non-empty history entries in order: what the combo lists for a new set window.
QStringList directoryComboItems(const DirectoryHistory& history);

} // namespace lmx
