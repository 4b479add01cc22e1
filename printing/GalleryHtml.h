#pragma once

#include "printing/GalleryContent.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringView>

namespace lmx {

// The files of one record's picture in the gallery, relative to its folder.
struct GalleryPicture
{
    QString page;  // pages/N.html, N counting the records from 1
    QString full;  // the picture at the web size; empty when it could not be made
    QString small; // the thumbnails
    QString large;
    QSize fullSize, smallSize, largeSize;
    bool ok() const { return !full.isEmpty(); }
};

// Text as HTML shows it, in content and in attribute values quoted either way.
QString htmlEscaped(QStringView text);

// The text that stands for a record's picture: its name, then the fields shown with their names.
QString galleryAltText(const GalleryContent& content, qsizetype record);

// The index page: every record's thumbnail with its name and the fields shown, a search box
// and a sort by any field. `pictures` has one entry per record.
QByteArray galleryIndexPage(const GalleryContent& content, const QString& title,
                            const QList<GalleryPicture>& pictures);
// The page of one record: its picture, every field, the neighbours and the way back.
QByteArray galleryPicturePage(const GalleryContent& content, const QString& title,
                              const QList<GalleryPicture>& pictures, qsizetype record);

QString galleryPageName(qsizetype record);

} // namespace lmx
