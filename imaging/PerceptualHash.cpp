#include "imaging/PerceptualHash.h"

#include "imaging/ImageDecoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace lmx {
namespace {

constexpr int kSide = 32;
constexpr int kKept = 8;

// cos((2x + 1) u pi / 2N) for the kept frequencies u.
const std::array<std::array<double, kSide>, kKept>& cosines()
{
    static const auto table = [] {
        std::array<std::array<double, kSide>, kKept> t{};
        for (int u = 0; u < kKept; ++u)
            for (int x = 0; x < kSide; ++x)
                t[size_t(u)][size_t(x)] =
                    std::cos((2 * x + 1) * u * std::numbers::pi / (2.0 * kSide));
        return t;
    }();
    return table;
}

} // namespace

std::uint64_t perceptualHash(const QImage& image)
{
    if (image.isNull())
        return 0;
    // Area-averaged down to the hash's grid: the same grid from any size of the picture.
    const QImage grey = image.convertToFormat(QImage::Format_RGB32)
                            .scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::array<std::array<double, kSide>, kSide> luma{};
    for (int y = 0; y < kSide; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(grey.constScanLine(y));
        for (int x = 0; x < kSide; ++x)
            luma[size_t(y)][size_t(x)] =
                0.299 * qRed(line[x]) + 0.587 * qGreen(line[x]) + 0.114 * qBlue(line[x]);
    }
    const auto& c = cosines();
    // Rows first, then columns, only for the kept frequencies.
    std::array<std::array<double, kKept>, kSide> rows{};
    for (int y = 0; y < kSide; ++y)
        for (int u = 0; u < kKept; ++u) {
            double sum = 0;
            for (int x = 0; x < kSide; ++x)
                sum += luma[size_t(y)][size_t(x)] * c[size_t(u)][size_t(x)];
            rows[size_t(y)][size_t(u)] = sum;
        }
    std::array<double, kKept * kKept> coefficients{};
    for (int v = 0; v < kKept; ++v)
        for (int u = 0; u < kKept; ++u) {
            double sum = 0;
            for (int y = 0; y < kSide; ++y)
                sum += rows[size_t(y)][size_t(u)] * c[size_t(v)][size_t(y)];
            coefficients[size_t(v * kKept + u)] = sum;
        }
    // The mean (the first coefficient) says only how bright the picture is.
    std::array<double, kKept * kKept - 1> rest{};
    std::copy(coefficients.begin() + 1, coefficients.end(), rest.begin());
    std::nth_element(rest.begin(), rest.begin() + rest.size() / 2, rest.end());
    const double median = rest[rest.size() / 2];
    std::uint64_t hash = 0;
    for (int i = 1; i < kKept * kKept; ++i)
        if (coefficients[size_t(i)] > median)
            hash |= std::uint64_t(1) << i;
    return hash;
}

std::optional<PictureSignature> pictureSignatureOfFile(const QString& path)
{
    // Twice the grid: the reduced decodes stay fast, the averaging still sees every pixel.
    const ImageDecoder::Result decoded = ImageDecoder::decodeFile(path, 2 * kSide);
    if (!decoded.ok())
        return std::nullopt;
    return PictureSignature{perceptualHash(decoded.image), decoded.fullSize};
}

} // namespace lmx
