#include "setops/MovedImages.h"

#include "document/CLumarexDoc.h"
#include "document/FinalSetChange.h"
#include "platform/Cp1251.h"
#include "platform/ImagePath.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

namespace lmx {
namespace {

QString fileNameKey(QStringView path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cp1251::toLower(path.sliced(slash + 1));
}

bool isPresent(const QString& resolved)
{
    return QFileInfo(resolved).isFile();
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

QString movedImageStoredPath(const CLumarexDoc& doc, const QString& file)
{
    if (doc.settings().get(IntSetting::giDop1) == 1) {
        const QString relative =
            doc.settings().get(StrSetting::gsDop2) + QFileInfo(file).fileName();
        const QFileInfo resolved(resolveImagePath(relative, doc.pathName()));
        if (resolved.isFile() &&
            resolved.canonicalFilePath() == QFileInfo(file).canonicalFilePath())
            return relative;
    }
    return file;
}

MovedImageSearch findMovedImages(const CLumarexDoc& doc, const QString& folder,
                                 const KnownFileSize& knownSize, const SearchProgress& progress)
{
    MovedImageSearch result;
    const CRecordTable& set = doc.finalSet();
    const QList<qsizetype> missing = missingImages(doc);
    result.missing = missing.size();
    if (missing.isEmpty())
        return result;

    // Only the names sought are kept from the walk: the index stays as small as the problem.
    QHash<QString, QStringList> byName;
    for (qsizetype i : missing)
        byName.insert(fileNameKey(set.field(FieldImageFile, i)), {});
    QString key;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        ++result.filesSeen;
        if (progress && result.filesSeen % 1024 == 0 && !progress(result.filesSeen)) {
            result.cancelled = true;
            return result;
        }
        // One buffer for every name: a hundred thousand allocations cost as much as the walk.
        const QString name = walk.fileName();
        key.resize(name.size());
        QChar* out = key.data();
        for (qsizetype c = 0; c < name.size(); ++c)
            out[c] = QChar(cp1251::toLower(name.at(c).unicode()));
        const auto hit = byName.find(key);
        if (hit != byName.end())
            hit->append(walk.filePath());
    }
    if (progress && !progress(result.filesSeen)) {
        result.cancelled = true;
        return result;
    }

    QHash<QString, qint64> sizes; // of the candidates, read once each
    const auto sizeOf = [&sizes](const QString& path) {
        auto known = sizes.find(path);
        if (known == sizes.end())
            known = sizes.insert(path, QFileInfo(path).size());
        return *known;
    };
    // Proposed file -> the stored paths wanting it, to refuse a file claimed by two.
    QHash<QString, QString> claimedBy;
    QHash<QString, bool> contested;
    QList<MovedImage> proposed;
    for (qsizetype i : missing) {
        const QString& stored = set.field(FieldImageFile, i);
        const QStringList& named = byName.value(fileNameKey(stored));
        QStringList fitting = named;
        if (knownSize) {
            if (const std::optional<qint64> size =
                    knownSize(resolveImagePath(stored, doc.pathName()))) {
                fitting.clear();
                for (const QString& candidate : named)
                    if (sizeOf(candidate) == *size)
                        fitting.append(candidate);
            }
        }
        if (fitting.size() > 1) {
            result.ambiguous.append(i);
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
            continue;
        }
        m.newStored = movedImageStoredPath(doc, m.file);
        result.found.append(std::move(m));
    }
    std::sort(result.ambiguous.begin(), result.ambiguous.end());
    return result;
}

void applyMovedImages(CLumarexDoc& doc, const QList<MovedImage>& chosen)
{
    if (chosen.isEmpty())
        return;
    FinalSetChange change(doc, movedImagesUndoName());
    for (const MovedImage& m : chosen)
        change.setField(FieldImageFile, m.record, m.newStored);
    change.finish();
}

} // namespace lmx
