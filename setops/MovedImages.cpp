#include "setops/MovedImages.h"

#include "document/CLumarexDoc.h"
#include "document/FinalSetChange.h"
#include "platform/Cp1251.h"
#include "platform/FileByPath.h"
#include "platform/FileNameBytes.h"
#include "platform/FileTreeWalk.h"
#include "platform/ImagePath.h"
#include "setops/XmpSidecarPath.h"

#include <QFileInfo>
#include <QHash>

namespace lmx {
namespace {

// A file name folded as the scan compares names, in the file system's spelling.
QByteArray fileNameKey(QStringView path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return fileNameToBytes(cp1251::toLower(path.sliced(slash + 1)));
}

// The same for a name as the folder lists it, into `key`; most names are ASCII and are
// folded byte by byte without being decoded.
void foldListedName(QByteArrayView name, QByteArray& key)
{
    key.resize(name.size());
    char* out = key.data();
    for (qsizetype c = 0; c < name.size(); ++c) {
        const uchar b = uchar(name[c]);
        if (b >= 0x80) {
            key = fileNameToBytes(cp1251::toLower(fileNameFromBytes(name)));
            return;
        }
        out[c] = char(cp1251::toLower(char16_t(b)));
    }
}

bool isPresent(const QString& resolved)
{
    return isExistingFile(resolved);
}

} // namespace

QList<qsizetype> missingImages(const CLumarexDoc& doc)
{
    const CRecordTable& set = doc.finalSet();
    QList<qsizetype> missing;
    for (qsizetype i = 0; i < set.recordCount(); ++i) {
        const QString& stored = set.field(FieldImageFile, i);
        if (!stored.isEmpty() && !isPresent(resolveImagePath(stored, doc.pathName())))
            missing.append(i);
    }
    return missing;
}

namespace {

QString storedPathInMode(bool relative, const QString& prefix, const QString& setFile,
                         const QString& file)
{
    if (relative) {
        const QString candidate = prefix + QFileInfo(file).fileName();
        const QString resolved = resolveImagePath(candidate, setFile);
        if (isExistingFile(resolved) && canonicalPath(resolved) == canonicalPath(file))
            return candidate;
    }
    return file;
}

} // namespace

QString movedImageStoredPath(const CLumarexDoc& doc, const QString& file)
{
    return storedPathInMode(doc.settings().get(IntSetting::giDop1) == 1,
                            doc.settings().get(StrSetting::gsDop2), doc.pathName(), file);
}

MovedImageFinder::MovedImageFinder(const CLumarexDoc& doc)
    : m_setFile(doc.pathName()), m_relative(doc.settings().get(IntSetting::giDop1) == 1),
      m_prefix(doc.settings().get(StrSetting::gsDop2)), m_missing(missingImages(doc))
{
    const CRecordTable& set = doc.finalSet();
    m_stored.reserve(m_missing.size());
    m_keys.reserve(m_missing.size());
    m_byName.reserve(m_missing.size());
    // Only the names sought are kept from the walk: the index stays as small as the problem.
    for (qsizetype i : std::as_const(m_missing)) {
        m_stored.append(set.field(FieldImageFile, i));
        m_keys.append(fileNameKey(m_stored.constLast()));
        // Two records with the same file name share one entry; m_keys keeps a key for each record,
        // so that result() can look both up.
        m_byName.insert(m_keys.constLast(), {});
    }
}

bool MovedImageFinder::walk(const QString& folder, const SearchProgress& progress)
{
    m_filesSeen = 0;
    for (QStringList& files : m_byName)
        files.clear();
    if (m_missing.isEmpty())
        return true;
    QByteArray key;
    const bool finished = walkFileTree(folder, [&](const QByteArray& in, QByteArrayView name) {
        ++m_filesSeen;
        if (progress && m_filesSeen % 1024 == 0 && !progress(m_filesSeen))
            return false;
        foldListedName(name, key);
        const auto hit = m_byName.find(key);
        if (hit != m_byName.end())
            hit->append(fileNameFromBytes(in + name.toByteArray()));
        return true;
    });
    if (!finished)
        return false;
    return !progress || progress(m_filesSeen);
}

QString MovedImageFinder::storedPathFor(const QString& file) const
{
    return storedPathInMode(m_relative, m_prefix, m_setFile, file);
}

MovedImageSearch MovedImageFinder::result(const KnownFileSize& knownSize) const
{
    MovedImageSearch result;
    result.missing = m_missing.size();
    result.filesSeen = m_filesSeen;

    QHash<QString, qint64> sizes; // of the candidates, read once each
    const auto sizeOf = [&sizes](const QString& path) {
        auto known = sizes.find(path);
        if (known == sizes.end()) {
            const std::optional<FileStatus> status = fileStatus(path);
            known = sizes.insert(path, status ? status->size : 0);
        }
        return *known;
    };
    // Proposed file -> the stored paths wanting it, to refuse a file claimed by two.
    QHash<QString, QString> claimedBy;
    claimedBy.reserve(m_missing.size());
    QHash<QString, bool> contested;
    QList<MovedImage> proposed;
    proposed.reserve(m_missing.size());
    result.found.reserve(m_missing.size());
    for (qsizetype m = 0; m < m_missing.size(); ++m) {
        const qsizetype i = m_missing.at(m);
        const QString& stored = m_stored.at(m);
        const QStringList named = m_byName.value(m_keys.at(m));
        if (named.isEmpty()) {
            result.unfound.append(i);
            continue;
        }
        QStringList fitting = named;
        if (knownSize) {
            if (const std::optional<qint64> size = knownSize(resolveImagePath(stored, m_setFile))) {
                fitting.clear();
                for (const QString& candidate : named)
                    if (sizeOf(candidate) == *size)
                        fitting.append(candidate);
            }
        }
        if (fitting.size() > 1) {
            result.ambiguous.append(i);
            result.candidates.insert(i, fitting);
            continue;
        }
        if (fitting.isEmpty()) {
            result.unfound.append(i);
            continue;
        }
        const QString& file = fitting.first();
        const auto claim = claimedBy.constFind(file);
        if (claim == claimedBy.cend())
            claimedBy.insert(file, stored);
        else if (*claim != stored)
            contested.insert(file, true);
        proposed.append({i, stored, file, QString()});
    }
    for (MovedImage& m : proposed) {
        if (contested.contains(m.file)) {
            result.ambiguous.append(m.record);
            result.candidates.insert(m.record, {m.file});
            continue;
        }
        m.newStored = storedPathFor(m.file);
        result.found.append(std::move(m));
    }
    std::sort(result.ambiguous.begin(), result.ambiguous.end());
    return result;
}

MovedImageSearch findMovedImages(const CLumarexDoc& doc, const QString& folder,
                                 const KnownFileSize& knownSize, const SearchProgress& progress)
{
    MovedImageFinder finder(doc);
    if (finder.missing().isEmpty()) {
        MovedImageSearch none;
        return none;
    }
    if (!finder.walk(folder, progress)) {
        MovedImageSearch cancelled;
        cancelled.missing = finder.missing().size();
        cancelled.filesSeen = finder.filesSeen();
        cancelled.cancelled = true;
        return cancelled;
    }
    return finder.result(knownSize);
}

void applyMovedImages(CLumarexDoc& doc, const QList<MovedImage>& chosen)
{
    if (chosen.isEmpty())
        return;
    // The sidecars that stayed behind follow their pictures; one that cannot stays where it is.
    for (const MovedImage& m : chosen) {
        const QString& oldStored = doc.finalSet().field(FieldImageFile, m.record);
        carryXmpSidecar(resolveImagePath(oldStored, doc.pathName()),
                        resolveImagePath(m.newStored, doc.pathName()), SidecarCarry::Move);
    }
    FinalSetChange change(doc, movedImagesUndoName());
    for (const MovedImage& m : chosen)
        change.setField(FieldImageFile, m.record, m.newStored);
    change.finish();
}

} // namespace lmx
