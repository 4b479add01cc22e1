#pragma once

#include <optional>

namespace lmx {

class CLumarexDoc;

// cmd::PrintLayout and cmd::AdvancedPrintSettings: the print layout and the advanced print settings
// of the set. No undo point; on OK every view repaints and the set is marked modified. True on OK.
bool OnPrintLayout(CLumarexDoc& doc);
bool OnAdvancedPrintSettings(CLumarexDoc& doc);

// True when the command is one of the two.
bool handlePrintSettingsCommand(CLumarexDoc& doc, int command);

} // namespace lmx
