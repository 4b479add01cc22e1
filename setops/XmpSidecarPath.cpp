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

bool carryXmpSidecar(const QString& oldPicture, const QString& newPicture, SidecarCarry how)
{
    const std::optional<QString> sidecar = existingXmpSidecar(oldPicture);
    if (!sidecar)
        return true;
    if (existingXmpSidecar(newPicture))
        return false;
    const QString target = xmpSidecarCandidates(newPicture).first();
    if (*sidecar == target)
        return true;
    const bool own = *sidecar == xmpSidecarCandidates(oldPicture).first();
    return how == SidecarCarry::Move && own ? renameFileNoReplace(*sidecar, target)
                                            : copyFileNoReplace(*sidecar, target);
}

} // namespace lmx
