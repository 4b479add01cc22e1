#pragma once

#include "platform/CommandMap.h"

#include <QString>

#include <span>

namespace lmx {

class CLumarexDoc;

// Editing the records and the settings of a set through their dialogs. Each runs the whole
// flow: the empty-set message, the dialog, the undo point, the write-back (also into the full
// set under a filter), the modified flag and the repaint. True when the set or its settings
// changed.

// Dialog 159 over record `index` of the final set; an index outside it throws InvalidArgument.
bool OnEditSelected(CLumarexDoc& doc, qsizetype index);
// Dialog 158 over a private copy of the whole final set.
bool OnEditAll(CLumarexDoc& doc);
// Dialogs 136, 149 and 160: settings of the set, no undo point; every view repaints.
bool OnViewSettings(CLumarexDoc& doc);
bool OnFieldSettings(CLumarexDoc& doc);
bool OnAdditionalSettings(CLumarexDoc& doc);

// The document's cmd::ViewSettings, cmd::FieldSettings and cmd::AdditionalSettings.
// cmd::EditSelected and cmd::EditAll belong to the final pane, which calls OnEditSelected and
// OnEditAll itself.
std::span<const CommandEntry<CLumarexDoc>> settingsDialogCommands();

// The prefix of relative paths as it is stored: in relative mode (1) trimmed and, when not
// empty, ending in a directory separator (a backslash is appended unless it ends in one);
// in absolute mode exactly as typed.
QString storedPathPrefix(int pathMode, const QString& typed);

} // namespace lmx
