#pragma once

#include <QString>

namespace lmx {

enum class GalleryFormat { Jpeg, Webp };

// How a web gallery is made.
struct GalleryOptions
{
    static constexpr int kDefaultLongestSide = 2048;
    static constexpr int kMinLongestSide = 640; // no smaller than the larger thumbnail
    static constexpr int kMaxLongestSide = 8192;
    // The two widths of the thumbnails offered to the browser: one for ordinary screens, one
    // for screens of twice the density.
    static constexpr int kSmallThumbnailSide = 320;
    static constexpr int kLargeThumbnailSide = 640;

    QString title;
    int longestSide = kDefaultLongestSide; // of the picture on its own page
    GalleryFormat format = GalleryFormat::Jpeg;
    int quality = 85;

    // "jpg" or "webp": the extension of the pictures written.
    QString extension() const;
    // Qt's writer of the format is installed.
    static bool canWrite(GalleryFormat format);
    // "jpeg" or "webp", as the tool's option names them.
    static QString formatName(GalleryFormat format);
};

} // namespace lmx
