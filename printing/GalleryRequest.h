#pragma once

#include "platform/UserInterface.h"
#include "printing/GalleryOptions.h"

namespace lmx {

// Where and how the web gallery of the final set is made: values in, the user's choice out.
class GalleryRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("WebGallery"); }

    QString folder; // in: a suggestion beside the set file; out: the folder to write
    QString title;  // in: the set's header; out: the pages' title
    int longestSide = GalleryOptions::kDefaultLongestSide;
    GalleryFormat format = GalleryFormat::Jpeg;
    bool webpAvailable = false; // in: Qt can write WebP here
    qsizetype records = 0;      // in: the records the gallery will show
};

} // namespace lmx
