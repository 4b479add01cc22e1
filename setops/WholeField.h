#pragma once

namespace lmx {

class CLumarexDoc;

// Command 203: copies one field into another in every record; true when the set changed.
bool CopyFieldData(CLumarexDoc& doc);
// Command 206: clears one user field in every record.
bool DeleteFieldData(CLumarexDoc& doc);
// Command 32789: sets one field of every record to a value.
bool FillField(CLumarexDoc& doc);

} // namespace lmx
