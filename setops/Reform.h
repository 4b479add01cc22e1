#pragma once

namespace lmx {

class CLumarexDoc;

// cmd::ReformFromDirectory: rebuilds the preliminary set through the reform dialog; true when it
// did. The pane then resets its scroll position and current entry, and the shell adds the chosen
// directory to the directory bar's history.
bool ReformFromDirectory(CLumarexDoc& doc);

} // namespace lmx
