#include "imaging/ImageFormat.h"

#include "imaging/HeifDecoder.h"
#include "imaging/JpegSegments.h"
#include "imaging/RawPreview.h"
#include "imaging/WebpDecoder.h"
#include "platform/ByteReader.h"

#include <functional>

namespace lmx {
namespace {

bool startsWith(QByteArrayView data, QByteArrayView prefix)
{
    return data.size() >= prefix.size() && data.first(prefix.size()) == prefix;
}

// A header-less device-independent bitmap begins with its info header.
bool looksLikeInfoHeader(QByteArrayView data)
{
    ByteReader r(data);
    bool ok = true;
    const auto size = r.u32(0, ok);
    if (!ok)
        return false;
    // The 12-byte header has 16-bit width and height, so its plane count is at offset 8; the
    // larger headers have 32-bit sides and keep it at 12.
    if (size == 12)
        return r.u16(8, ok) == 1 && ok;
    if (size != 40 && size != 52 && size != 56 && size != 108 && size != 124)
        return false;
    const auto planes = r.u16(12, ok);
    const auto bits = r.u16(14, ok);
    return ok && planes == 1 &&
           (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32);
}

// Depths a device-independent bitmap holds as they are; everything else is held as 32.
int heldDepth(int bits)
{
    switch (bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        return bits;
    default:
        return 32;
    }
}

// infoAt is where the info header begins: 14 in a file, after the file header, and 0 in a bare
// bitmap.
int bitmapDepth(QByteArrayView data, qsizetype infoAt)
{
    ByteReader r(data);
    bool ok = true;
    const auto headerSize = r.u32(infoAt, ok);
    if (!ok)
        return -1;
    if (headerSize == 12) {
        const auto bits = r.u16(infoAt + 10, ok);
        return ok ? heldDepth(bits) : -1;
    }
    if (headerSize < 40)
        return -1;
    const auto bits = r.u16(infoAt + 14, ok);
    if (!ok)
        return -1;
    // The flag is tested together with the mask, so a header cut off right after the bit count
    // still gives its depth. A 16-bit bitmap with a non-zero alpha mask at offset 52 comes out as
    // 32, not 16.
    const auto compression = r.u32(infoAt + 16, ok);
    // BI_BITFIELDS / BI_ALPHABITFIELDS with an alpha mask: a real alpha channel.
    if (ok && (compression == 3 || compression == 6) && headerSize >= 56) {
        bool maskOk = true;
        if (r.u32(infoAt + 52, maskOk) != 0 && maskOk)
            return 32;
    }
    return heldDepth(bits);
}

int jpegDepth(QByteArrayView data)
{
    ByteReader r(data, true);
    int depth = -1;
    JpegSegments::walk(data, [&](std::uint8_t marker, qsizetype pos, int) {
        if (marker == JpegSegments::kStartOfScan)
            return false; // a scan before any frame header
        if (!JpegSegments::isFrameHeader(marker))
            return true;
        bool ok = true;
        const auto precision = r.u8(pos + 4, ok);
        const auto components = r.u8(pos + 9, ok);
        if (ok)
            depth = precision != 8 ? 32 : components == 1 ? 8 : components == 3 ? 24 : 32;
        return false;
    });
    return depth;
}

// Needs at least 26 bytes, which storedDepth checks: the slice at 12 is taken without a test of
// its own.
int pngDepth(QByteArrayView data)
{
    ByteReader r(data, true);
    bool ok = true;
    if (r.u32(8, ok) != 13 || data.sliced(12, 4) != "IHDR")
        return -1;
    const auto bitDepth = r.u8(24, ok);
    const auto colourType = r.u8(25, ok);
    if (!ok)
        return -1;
    // A colour key (tRNS on grey or RGB) makes the picture transparent: held with alpha.
    bool colourKey = false;
    if (colourType == 0 || colourType == 2) {
        qsizetype pos = 8;
        while (r.has(pos, 8)) {
            bool chunkOk = true;
            const auto length = r.u32(pos, chunkOk);
            const QByteArrayView type = data.sliced(pos + 4, 4);
            if (type == "tRNS") {
                colourKey = true;
                break;
            }
            // tRNS has to come before the image data, so the search can end at the first IDAT
            // without reading through the pixels.
            if (type == "IDAT" || type == "IEND" || length > 0x7FFFFFFFu)
                break;
            // Length, type and checksum take 12 bytes around the data: IHDR at 8 with length 13
            // leads to the next chunk at 33.
            pos += 12 + qsizetype(length);
        }
    }
    switch (colourType) {
    case 0:
        if (colourKey)
            return 32;
        return bitDepth == 1 || bitDepth == 4 || bitDepth == 8 ? bitDepth : 32;
    case 2:
        return bitDepth == 8 && !colourKey ? 24 : 32;
    case 3:
        return bitDepth == 1 || bitDepth == 4 || bitDepth == 8 ? bitDepth : 32;
    case 4:
    case 6:
        return 32;
    default:
        return -1;
    }
}

// One entry of a TIFF directory; its value (or the offset of its values) sits at `at + 8`.
struct TiffEntry
{
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    qsizetype at = 0;
};

// Hands each entry of the directory at `ifd` to `visit` until it returns false; false when the
// directory or one of its entries lies outside the data.
bool visitTiffDirectory(const ByteReader& r, std::uint32_t ifd,
                        const std::function<bool(const TiffEntry&)>& visit)
{
    bool ok = true;
    const auto count = r.u16(ifd, ok);
    if (!ok)
        return false;
    for (int i = 0; i < count; ++i) {
        TiffEntry e;
        e.at = qsizetype(ifd) + 2 + qsizetype(i) * 12;
        e.tag = r.u16(e.at, ok);
        e.type = r.u16(e.at + 2, ok);
        e.count = r.u32(e.at + 4, ok);
        if (!ok)
            return false;
        if (!visit(e))
            return true;
    }
    return true;
}

int tiffDepth(QByteArrayView data)
{
    ByteReader r(data, data.size() >= 2 && data[0] == 'M');
    bool ok = true;
    const auto ifd = r.u32(4, ok);
    if (!ok)
        return -1;
    int samples = 1;
    int bitsPerSample = 1;
    int photometric = -1;
    bool alpha = false;
    const bool read = visitTiffDirectory(r, ifd, [&](const TiffEntry& e) {
        // SHORT values sit in the entry when they fit, else at the offset it gives.
        auto shortValue = [&](std::uint32_t index) -> int {
            bool valueOk = true;
            if (e.type == 4)
                return index == 0 ? int(r.u32(e.at + 8, valueOk)) : 0;
            const qsizetype at = e.count * 2 <= 4 ? e.at + 8 : qsizetype(r.u32(e.at + 8, valueOk));
            const int value = r.u16(at + qsizetype(index) * 2, valueOk);
            return valueOk ? value : 0;
        };
        switch (e.tag) {
        case 258:
            bitsPerSample = shortValue(0);
            break;
        case 262:
            photometric = shortValue(0);
            break;
        case 277:
            samples = shortValue(0);
            break;
        case 338:
            for (std::uint32_t k = 0; k < e.count && k < 8; ++k) {
                const int kind = shortValue(k);
                if (kind == 1 || kind == 2)
                    alpha = true;
            }
            break;
        default:
            break;
        }
        return true;
    });
    if (!read)
        return -1;
    return tiffStoredDepth(photometric, samples, bitsPerSample, alpha);
}

// An ISO base media file whose brands name a still-image codec libheif reads.
ImageFormat heifFamily(QByteArrayView head)
{
    ByteReader r(head, true);
    bool ok = true;
    const auto boxSize = r.u32(0, ok);
    if (!ok || head.size() < 16 || head.sliced(4, 4) != "ftyp" || boxSize < 16)
        return ImageFormat::Unknown;
    // Brands are read no further than the bytes at hand. With a 64-byte head that covers at most
    // twelve compatible brands, from offset 16 on.
    const qsizetype end = std::min<qsizetype>(head.size(), boxSize);
    bool heic = false, generic = false;
    // Returns true for an AVIF brand alone, which settles the answer at once. The others are just
    // noted, because a file with the main brand mif1 may still list avif later.
    auto brand = [&](QByteArrayView b) {
        if (b == "avif" || b == "avis")
            return true;
        heic = heic || b == "heic" || b == "heix" || b == "heim" || b == "heis" || b == "hevc" ||
               b == "hevx";
        generic = generic || b == "mif1" || b == "msf1";
        return false;
    };
    if (brand(head.sliced(8, 4)))
        return ImageFormat::Avif;
    for (qsizetype at = 16; at + 4 <= end; at += 4)
        if (brand(head.sliced(at, 4)))
            return ImageFormat::Avif;
    return heic || generic ? ImageFormat::Heif : ImageFormat::Unknown;
}

// Walks the directories of a TIFF (the chain and the SubIFDs) looking for raw sensor data.
struct TiffWalker
{
    ByteReader r;
    int directories = 0; // bounded: a loop of offsets must end

    bool rawDirectory(std::uint32_t ifd, int depth)
    {
        if (depth > 2 || ++directories > 32)
            return false;
        bool found = false;
        visitTiffDirectory(r, ifd, [&](const TiffEntry& e) {
            bool valueOk = true;
            const std::uint32_t value =
                e.type == 3 ? r.u16(e.at + 8, valueOk) : r.u32(e.at + 8, valueOk);
            if (e.tag == 0xC612 || // DNGVersion
                (e.tag == 262 && (value == 32803 || value == 34892)))
                found = true;
            if (e.tag == 330 && (e.type == 4 || e.type == 13) && valueOk) { // SubIFDs
                for (std::uint32_t k = 0; k < e.count && k < 8 && !found; ++k) {
                    bool subOk = true;
                    const std::uint32_t sub =
                        e.count == 1 ? value : r.u32(qsizetype(value) + qsizetype(k) * 4, subOk);
                    found = subOk && rawDirectory(sub, depth + 1);
                }
            }
            return !found;
        });
        return found;
    }

    bool raw()
    {
        bool ok = true;
        std::uint32_t ifd = r.u32(4, ok);
        for (int page = 0; ok && ifd != 0 && page < 8; ++page) {
            if (rawDirectory(ifd, 0))
                return true;
            // The link to the next directory follows the last entry: a directory at 8 with 10
            // entries has it at 8 + 2 + 120 = 130. A link of 0 ends the chain.
            const auto count = r.u16(ifd, ok);
            ifd = r.u32(qsizetype(ifd) + 2 + qsizetype(count) * 12, ok);
        }
        return false;
    }
};

} // namespace

ImageFormat detectImageFormat(QByteArrayView data)
{
    const ImageFormat sniffed = sniffImageFormat(data.first(std::min<qsizetype>(data.size(), 64)));
    if (sniffed != ImageFormat::Tiff)
        return sniffed;
    if (data.size() >= 10 && data.sliced(8, 2) == "CR")
        return ImageFormat::CameraRaw;
    // Reading data[0] needs no size check here, as a Tiff answer means that at least four bytes
    // matched.
    TiffWalker walker{ByteReader(data, data[0] == 'M')};
    return walker.raw() ? ImageFormat::CameraRaw : ImageFormat::Tiff;
}

// Formats with a clear signature are tested first, and those known by a few plausible header
// fields come towards the end, where fewer files can be mistaken for them.
ImageFormat sniffImageFormat(QByteArrayView head)
{
    if (startsWith(head, "BM"))
        return ImageFormat::Bmp;
    if (startsWith(head, "GIF"))
        return ImageFormat::Gif;
    if (startsWith(head, "\xFF\xD8\xFF"))
        return ImageFormat::Jpeg;
    if (startsWith(head, "\x89PNG\r\n\x1A\n"))
        return ImageFormat::Png;
    // The length is passed because a view made from a literal alone stops at the first NUL, which
    // would shorten the second pattern to "MM" and match far too much.
    if (startsWith(head, QByteArrayView("II*\0", 4)) ||
        startsWith(head, QByteArrayView("MM\0*", 4)))
        return ImageFormat::Tiff;
    // Olympus and Panasonic raw files: TIFF with a magic number of their own.
    if (startsWith(head, "IIRO") || startsWith(head, "IIRS") || startsWith(head, "MMOR") ||
        startsWith(head, QByteArrayView("IIU\0", 4)))
        return ImageFormat::CameraRaw;
    // RIFF also wraps sound and video, so the form type at offset 8 has to agree.
    if (startsWith(head, "RIFF") && head.size() >= 12 && head.sliced(8, 4) == "WEBP")
        return ImageFormat::Webp;
    if (const ImageFormat heif = heifFamily(head); heif != ImageFormat::Unknown)
        return heif;
    ByteReader r(head);
    bool ok = true;
    const auto w0 = r.u16(0, ok);
    const auto w1 = r.u16(2, ok);
    const auto w2 = r.u16(4, ok);
    // An icon directory: a reserved zero, the type (1 icon, 2 cursor) and a count, which must not
    // be zero.
    if (ok && w0 == 0 && (w1 == 1 || w1 == 2) && w2 > 0)
        return w1 == 1 ? ImageFormat::Ico : ImageFormat::Cur;
    if (startsWith(head, "\xD7\xCD\xC6\x9A"))
        return ImageFormat::Wmf;
    // A metafile without the placeable header: type 1 or 2, a header size of 9 words, and version
    // 1.0 or 3.0.
    if (ok && (w0 == 1 || w0 == 2) && w1 == 9 && (w2 == 0x0100 || w2 == 0x0300))
        return ImageFormat::Wmf;
    bool emfOk = true;
    // The first record of an EMF has type 1, which is too common a value alone; the signature at
    // offset 40 confirms it, so a head under 44 bytes is not recognised.
    if (r.u32(0, emfOk) == 1 && emfOk && head.size() >= 44 && head.sliced(40, 4) == " EMF")
        return ImageFormat::Emf;
    if (looksLikeInfoHeader(head))
        return ImageFormat::Dib;
    return ImageFormat::Unknown;
}

int tiffStoredDepth(int photometric, int samples, int bitsPerSample, bool alpha)
{
    if (photometric < 0 || bitsPerSample <= 0 || samples <= 0)
        return -1;
    if (alpha)
        return 32;
    switch (photometric) {
    case 0: // grey, white or black is zero
    case 1:
    case 3: // palette
        if (samples != 1)
            return 32;
        return bitsPerSample == 1 || bitsPerSample == 4 || bitsPerSample == 8 ? bitsPerSample : 32;
    case 2: // RGB
    case 6: // YCbCr
        return samples == 3 && bitsPerSample == 8 ? 24 : 32;
    default:
        return 32;
    }
}

// format must be the one detected for this data; most of the readers do not check the signature
// again.
int storedDepth(QByteArrayView data, ImageFormat format)
{
    switch (format) {
    case ImageFormat::Bmp:
        return bitmapDepth(data, 14);
    case ImageFormat::Dib:
        return bitmapDepth(data, 0);
    // 13 bytes are the signature and the logical screen descriptor, the fixed start of a GIF.
    case ImageFormat::Gif:
        return data.size() >= 13 ? 8 : -1;
    case ImageFormat::Jpeg:
        return jpegDepth(data);
    case ImageFormat::Png:
        return data.size() >= 26 ? pngDepth(data) : -1;
    case ImageFormat::Tiff:
        return tiffDepth(data);
    case ImageFormat::Ico:
    case ImageFormat::Cur:
    case ImageFormat::Wmf:
    case ImageFormat::Emf:
        return data.size() >= 6 ? 32 : -1;
    case ImageFormat::Heif:
    case ImageFormat::Avif:
        return HeifDecoder::storedDepth(data);
    case ImageFormat::Webp:
        return WebpDecoder::storedDepth(data);
    case ImageFormat::CameraRaw:
        // What is shown is the preview, an 8-bit colour picture.
        return RawPreview::hasPreview(data) ? 24 : -1;
    case ImageFormat::Unknown:
        break;
    }
    return -1;
}

} // namespace lmx
