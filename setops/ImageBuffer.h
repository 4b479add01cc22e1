#pragma once

namespace lmx {

class CLumarexDoc;

// cmd::CopyToBuffer: the final set (the shown records under a filter) into the process's buffer.
bool CopyToBuffer(CLumarexDoc& doc);
// cmd::PasteFromBuffer: the buffer's records appended to the final set; true when records were
// pasted.
bool PasteFromBuffer(CLumarexDoc& doc);

} // namespace lmx
