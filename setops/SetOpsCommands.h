#pragma once

#include "platform/CommandMap.h"

#include <span>

namespace lmx {

class CLumarexDoc;

// The set operations the document itself takes: importing an image and switching manual sort
// mode. The operations of a pane (adding, reforming, sorting, filtering, the whole-field
// operations, the image buffer) sit in that pane's table and call the plain functions of
// Adding.h, Reform.h, Scan.h, SortOrder.h, Filter.h, WholeField.h and ImageBuffer.h.
std::span<const CommandEntry<CLumarexDoc>> setOpsCommands();

} // namespace lmx
