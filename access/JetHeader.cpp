/*
 * Checks the first page of an Access file and extracts what the reader must know before libmdb is
 * involved. read() supplies the leading bytes and the file's length; parse() does the rest and can
 * be used without a file. The order matters: the version decides page size and masked length, and
 * the encoding key and password can be read only once the mask is removed. A failed check throws
 * AccessError, while a password is merely recorded for the caller to act on.
 */
#include "access/JetHeader.h"

#include "access/AccessError.h"
#include "platform/ByteReader.h"

#include <QFile>

#include <array>
#include <cmath>
#include <cstring>

namespace lmx {
namespace {

// These offsets count from the start of the page, not from the start of the masked area.
constexpr int kMaskStart = 0x18;
constexpr int kPasswordOffset = 0x42;
constexpr int kCreationDateOffset = 0x72;
constexpr int kKeyOffset = 0x3E;

// The fixed key stream that masks the start of page 0 (RC4 with a 4-byte key).
QByteArray headerKeyStream(int length)
{
    const std::array<unsigned char, 4> key{0xC7, 0xDA, 0x39, 0x6B};
    std::array<unsigned char, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % 4]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    QByteArray out(length, '\0');
    // The stream is XORed onto the page, so applying it once removes the mask. A shorter stream is
    // simply the beginning of a longer one.
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        out[n] = static_cast<char>(s[(s[i] + s[j]) & 0xFF]);
    }
    return out;
}

} // namespace

JetHeader JetHeader::parse(const QByteArray& firstPage, qint64 fileLength)
{
    static const QByteArray jet("Standard Jet DB");
    static const QByteArray ace("Standard ACE DB");
    // With 256 bytes present, all later offsets are in range: the masked area ends at byte 152 at
    // the latest.
    if (firstPage.size() < 0x100 || firstPage[0] != '\0')
        throw AccessError(QStringLiteral("not a database"));
    const QByteArray signature = firstPage.mid(4, 15);
    if (signature != jet && signature != ace)
        throw AccessError(QStringLiteral("not a database"));

    JetHeader h;
    h.version = std::uint8_t(firstPage[0x14]);
    if (h.version > 6)
        throw AccessError(QStringLiteral("unknown database version"));
    h.pageSize = h.version == 0 ? 2048 : 4096;
    h.fileLength = fileLength;
    // Catches cut copies: 10000 bytes with 4096-byte pages leave a remainder of 1808.
    if (fileLength % h.pageSize != 0 || fileLength < 2 * h.pageSize)
        throw AccessError(QStringLiteral("file length is not a whole number of pages"));

    const int masked = h.isJet3() ? 126 : 128;
    // The unmasked bytes in front are kept so that the page offsets stay valid in the copy.
    QByteArray plain = firstPage.left(kMaskStart + masked);
    const QByteArray stream = headerKeyStream(masked);
    for (int i = 0; i < masked; ++i)
        plain[kMaskStart + i] = char(plain[kMaskStart + i] ^ stream[i]);

    bool ok = true;
    h.encodingKey = ByteReader(plain).u32(kKeyOffset, ok);
    if (!ok)
        throw AccessError(QStringLiteral("not a database"));

    const int passwordLength = h.isJet3() ? 20 : 40;
    QByteArray password = plain.mid(kPasswordOffset, passwordLength);
    if (!h.isJet3()) {
        // Jet 4 also masks the password with the integer part of the creation date.
        const QByteArray date = plain.mid(kCreationDateOffset, 8);
        double value = 0;
        std::memcpy(&value, date.constData(), sizeof value);
        // The date's whole part serves as four repeating bytes, lowest first: 36000.5 gives
        // 0x8CA0, thus A0 8C 00 00. A value that is not finite or too large gives 0, as converting
        // it would be undefined.
        const std::uint32_t mask =
            std::isfinite(value) && std::fabs(value) < 4e9 ? std::uint32_t(std::int64_t(value)) : 0;
        for (int i = 0; i < passwordLength; ++i)
            password[i] = char(std::uint8_t(password[i]) ^ std::uint8_t(mask >> (8 * (i % 4))));
    }
    // An unset password is all zero bytes once unmasked, so one other byte is enough to set the
    // flag.
    for (char c : std::as_const(password))
        h.hasPassword = h.hasPassword || c != '\0';
    return h;
}

JetHeader JetHeader::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AccessError(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    // Covers the larger page size; for 2048-byte pages the surplus is not used. The length is
    // passed separately because the checks need the whole file's.
    return parse(file.read(4096), file.size());
}

} // namespace lmx
