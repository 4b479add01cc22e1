#include "setops/XmpSidecarPath.h"

#include "platform/FileByPath.h"

namespace lmx {

QStringList xmpSidecarCandidates(const QString& picture)
{
    const QString suffix = QStringLiteral(".xmp");
    const qsizetype nameStart = picture.lastIndexOf(u'/') + 1;
    const qsizetype dot = picture.lastIndexOf(u'.');
    if (dot <= nameStart)
        return {picture + suffix};
    return {picture + suffix, picture.left(dot) + suffix};
}

std::optional<QString> existingXmpSidecar(const QString& picture)
{
    for (const QString& candidate : xmpSidecarCandidates(picture)) {
        if (pathExists(candidate) || isSymbolicLink(candidate))
            return candidate;
    }
    return std::nullopt;
}

QString xmpSidecarForWriting(const QString& picture)
{
    return existingXmpSidecar(picture).value_or(xmpSidecarCandidates(picture).first());
}

} // namespace lmx
