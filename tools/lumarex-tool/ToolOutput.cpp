#include "ToolOutput.h"

#include "ToolCommand.h"
#include "document/CLumarexDoc.h"

namespace lmx::tool {

ForceSplit splitForceOption(const QStringList& args)
{
    ForceSplit split{args};
    split.force = split.args.removeAll(QStringLiteral("--force")) > 0;
    return split;
}

int writeSetFile(CLumarexDoc& doc, const QString& output, bool force)
{
    if (!force && isSameFile(output, doc.pathName()) && doc.setFileState() == SetFileState::Changed)
        return failure(
            QStringLiteral("%1: the set file changed on disk (%2) after it was read; "
                           "nothing written (--force writes it anyway)")
                .arg(output, FileVersion::ofPath(output).modified().toString(Qt::ISODateWithMs)));
    const ExternalChange onChange = force ? ExternalChange::Replace : ExternalChange::Refuse;
    return doc.OnSaveDocument(output, onChange) ? kExitOk : kExitFailure;
}

} // namespace lmx::tool
