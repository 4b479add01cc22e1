#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace lmx::metafile {

// A metafile played into SVG by its library, and the size to draw it at (96 pixels per inch).
struct Svg
{
    QByteArray text; // empty when the library could not read the file
    QSize size;
    bool ok() const { return !text.isEmpty() && !size.isEmpty(); }
};

// Only these two touch libwmf and libemf2svg. libemf2svg shuts fontconfig down after each
// file, so they run before anything of Qt has used fonts in the process.
Svg wmfToSvg(const QByteArray& data);
Svg emfToSvg(const QByteArray& data);

// The SVG as the reader takes it: UTF-8 (text records carry the metafile's ANSI bytes), no
// text sizes of 0.
QByteArray readableSvg(const QByteArray& svg);

// The size a picture of its own size `own` is drawn at to fit in side x side: reduced keeping
// its proportions, never enlarged; `own` for a side of 0 or less.
QSize drawnSize(QSize own, int side);

// Draws on a white ground at `size` (needs a QGuiApplication), the SVG's own size by default.
// A null image when the SVG does not parse or the size is out of range.
QImage drawSvg(const Svg& svg, QSize size = {});

} // namespace lmx::metafile
