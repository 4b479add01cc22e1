#pragma once

namespace lmx {

class CLumarexDoc;

// cmd::CopyFieldData: copies one field into another in every record; true when the set changed.
bool CopyFieldData(CLumarexDoc& doc);
// cmd::DeleteFieldData: clears one user field in every record.
bool DeleteFieldData(CLumarexDoc& doc);
// cmd::FillField: sets one field of every record to a value.
bool FillField(CLumarexDoc& doc);

} // namespace lmx
