/*
 * Loads a set file into a new document and hands it over only when loading succeeds.
 */
#include "ToolProgram.h"

namespace lmx::tool {

std::unique_ptr<CLumarexDoc> ToolProgram::openDocument(const QString& path)
{
    auto doc = newDocument();
    if (!doc->OnOpenDocument(path))
        return nullptr;
    return doc;
}

} // namespace lmx::tool
