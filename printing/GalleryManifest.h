#pragma once

#include <QHash>
#include <QSize>
#include <QString>

namespace lmx {

// What a gallery folder holds of each picture, so that a second run over it makes again only
// the pictures whose file or settings changed. Kept in the folder as lumarex-gallery.json.
class GalleryManifest
{
public:
    struct Entry
    {
        QString source;   // the picture's file
        qint64 size = -1; // of the file when it was made; -1: it could not be read
        qint64 modifiedMs = 0;
        QString settings; // GalleryPictureMaker::settingsKey of the run that made it
        bool ok = false;  // pictures were written
        QSize full, small, large;
        bool operator==(const Entry&) const = default;
    };

    static QString fileName() { return QStringLiteral("lumarex-gallery.json"); }

    // Whatever the folder holds; empty for a missing or unreadable manifest, and entries that
    // do not make sense are left out (the folder may have been edited by hand).
    static GalleryManifest read(const QString& folder);
    // Atomically; false with the reason in *error.
    bool write(const QString& folder, QString* error) const;

    QHash<QString, Entry> entries; // by picture id
};

} // namespace lmx
