#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lmx {

class CLumarexDoc;

// A record of the final set whose picture was found again under a new place.
struct MovedImage
{
    qsizetype record = 0;
    QString stored;    // field 13 as it is
    QString file;      // the file found, absolute
    QString newStored; // field 13 as it will be, in the set's path mode
};

struct MovedImageSearch
{
    QList<MovedImage> found;
    QList<qsizetype> ambiguous; // several files fit: the user decides, nothing is guessed
    QHash<qsizetype, QStringList> candidates; // of each ambiguous record, the files that fit
    QList<qsizetype> unfound;                 // no file fits
    qsizetype missing = 0; // records whose picture could not be found before the search
    qsizetype filesSeen = 0;
    bool cancelled = false;
};

// The size a picture had, from what the program learned of it earlier (the desktop's
// thumbnail cache records it); nothing when unknown. Given the path the record resolves to;
// the command calls it off the user-interface thread.
using KnownFileSize = std::function<std::optional<qint64>(const QString& resolvedPath)>;
// Called now and then during the walk with the number of files seen; false cancels.
using SearchProgress = std::function<bool(qsizetype filesSeen)>;

// The records of the final set whose field 13 names no file (empty fields are no picture).
QList<qsizetype> missingImages(const CLumarexDoc& doc);

// The search of findMovedImages in steps, so that the walk can run off the user-interface
// thread: made on the document's thread, it keeps copies of all it needs from the document,
// and walk() and result() touch nothing else.
class MovedImageFinder
{
public:
    explicit MovedImageFinder(const CLumarexDoc& doc);

    const QList<qsizetype>& missing() const { return m_missing; }
    // One walk of `folder` and its subfolders; false when `progress` cancelled it.
    bool walk(const QString& folder, const SearchProgress& progress = {});
    qsizetype filesSeen() const { return m_filesSeen; }
    // The proposals from what the walk saw.
    MovedImageSearch result(const KnownFileSize& knownSize = {}) const;
    // Field 13 for a file found, in the set's path mode.
    QString storedPathFor(const QString& file) const;

private:
    QString m_setFile;
    bool m_relative = false;
    QString m_prefix;
    QList<qsizetype> m_missing;
    QStringList m_stored;     // field 13 of each missing record
    QList<QByteArray> m_keys; // and its name's key in m_byName
    // The names sought, folded and in the file system's spelling, and the files seen of each.
    QHash<QByteArray, QStringList> m_byName;
    qsizetype m_filesSeen = 0;
};

// Looks in `folder` and all its subfolders, in one walk, for the pictures of the records that
// cannot be found: a file of the same name (compared case-insensitively as the scan compares
// extensions) and, where the record's size is known, of the same size. Exactly one fitting
// file is proposed; a file that would be proposed for records of different stored paths is
// proposed for none of them. Symbolic links to folders are not followed.
MovedImageSearch findMovedImages(const CLumarexDoc& doc, const QString& folder,
                                 const KnownFileSize& knownSize = {},
                                 const SearchProgress& progress = {});

// Field 13 for a found file in the set's path mode: the absolute path, or the prefix and the
// name when the set keeps relative paths and that finds this very file; otherwise the
// absolute path, so that the rewritten record does show its picture.
QString movedImageStoredPath(const CLumarexDoc& doc, const QString& file);

// Rewrites field 13 of the chosen records with one undo point; the set is marked modified.
// Nothing happens for an empty list.
void applyMovedImages(CLumarexDoc& doc, const QList<MovedImage>& chosen);

inline QString movedImagesUndoName()
{
    return QStringLiteral("поиск перемещённых изображений");
}

} // namespace lmx
