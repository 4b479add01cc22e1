#pragma once

#include <QByteArrayView>

namespace lmx {

// Picture formats told apart by their content, whatever the file is called. Heif stands for
// HEIC and the other HEVC or generic HEIF files; CameraRaw for the raw files of cameras,
// shown by their embedded preview.
enum class ImageFormat {
    Unknown,
    Bmp,
    Dib,
    Gif,
    Jpeg,
    Png,
    Tiff,
    Ico,
    Cur,
    Wmf,
    Emf,
    Heif,
    Avif,
    Webp,
    CameraRaw,
};
constexpr ImageFormat kLastImageFormat = ImageFormat::CameraRaw;

// Recognises the format from the start of the file (the first 64 bytes are enough). Raw files
// built on TIFF (DNG, NEF, ARW) come out as Tiff here: detectImageFormat tells them apart.
ImageFormat sniffImageFormat(QByteArrayView head);

// sniffImageFormat, and for a TIFF a look at its directories: one holding raw sensor data
// (colour filter array or linear raw) or marked as DNG or Canon raw makes it CameraRaw.
ImageFormat detectImageFormat(QByteArrayView data);

// The depth rule: the bits per pixel the picture is held with, read from the file's own
// header: the stored depth when it is 1, 4 or 8 (indexed or grey), 16, 24 or 32 without an
// alpha channel; 32 for everything else (alpha, 16-bit grey, 48/64 bits, CMYK, icons,
// cursors, metafiles); 8 for GIF. -1 when the header cannot be read.
int storedDepth(QByteArrayView data, ImageFormat format);

// The depth rule for a TIFF's directory: its photometric interpretation, samples per pixel, bits
// per sample and whether an extra sample is alpha.
int tiffStoredDepth(int photometric, int samples, int bitsPerSample, bool alpha);

} // namespace lmx
