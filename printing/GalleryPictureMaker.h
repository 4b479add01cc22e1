#pragma once

#include "printing/GalleryManifest.h"
#include "printing/GalleryOptions.h"

#include <QImage>
#include <QString>

#include <optional>

namespace lmx {

// Makes the files of one picture of a gallery: the picture at the web size and its two
// thumbnails, from one reduced decode. Safe to use from several threads at once.
class GalleryPictureMaker
{
public:
    GalleryPictureMaker(const GalleryOptions& options, const QString& folder);

    // The name of a picture's files, the same for the same file on every run.
    static QString pictureId(const QString& source);
    // What a picture made with other options differs by.
    const QString& settingsKey() const { return m_settingsKey; }

    // Relative to the gallery's folder.
    QString fullName(const QString& id) const;
    QString smallName(const QString& id) const;
    QString largeName(const QString& id) const;

    // The entry the source's file has now, with nothing made yet.
    GalleryManifest::Entry currentState(const QString& source) const;
    // Whether `made` still holds for the source as it is now (`now` from currentState).
    bool isCurrent(const GalleryManifest::Entry& made, const GalleryManifest::Entry& now,
                   const QString& id) const;
    // What making the picture holds in memory at its peak.
    qint64 peakBytes(const QString& source) const;

    // Decodes the picture and writes its files. A picture that cannot be decoded is an entry
    // that is not ok; nothing (and the reason in *error) when a file could not be written.
    std::optional<GalleryManifest::Entry> make(const QString& source, const QString& id,
                                               GalleryManifest::Entry state, QString* error) const;

private:
    bool writeImage(const QImage& image, const QString& name, QString* error) const;

    GalleryOptions m_options;
    QString m_folder;
    QString m_settingsKey;
};

} // namespace lmx
