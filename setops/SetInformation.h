#pragma once

namespace lmx {

class CLumarexDoc;

// cmd::PreliminaryInfo: dialog 209 over the preliminary set. Changes nothing.
void ShowPreliminaryInformation(CLumarexDoc& doc);
// cmd::FinalInfo: dialog 211 over the final set (the records shown). On OK a changed comment
// becomes the set's and marks it modified.
void ShowFinalInformation(CLumarexDoc& doc);

} // namespace lmx
