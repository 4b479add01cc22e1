#include "imaging/PictureHashCache.h"

#include "platform/AtomicFile.h"
#include "platform/ByteReader.h"
#include "platform/FileByPath.h"
#include "platform/FileIdentity.h"
#include "platform/FileNameBytes.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

namespace lmx {
namespace {

constexpr QByteArrayView kMagic = "LMXLIKE1";
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

template <class T> void put(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

} // namespace

PictureHashCache::PictureHashCache()
    : PictureHashCache(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                       QStringLiteral("/thumbnails/lumarex-likeness.bin"))
{}

PictureHashCache::PictureHashCache(QString file) : m_file(std::move(file))
{
    load();
}

void PictureHashCache::load()
{
    const RegularFileRead read = readRegularFile(m_file, kMaxFileBytes);
    if (!read.ok())
        return;
    const QByteArray& bytes = read.bytes;
    ByteReader r(bytes);
    bool ok = bytes.startsWith(kMagic);
    qsizetype at = kMagic.size();
    const std::uint32_t count = r.u32(at, ok);
    at += 4;
    QHash<QString, Entry> entries;
    for (std::uint32_t i = 0; ok && i < count && entries.size() < kMaxEntries; ++i) {
        const std::uint16_t length = r.u16(at, ok);
        if (!ok || !r.has(at + 2, length + 32)) {
            ok = false;
            break;
        }
        const QString path = QString::fromUtf8(bytes.constData() + at + 2, length);
        at += 2 + length;
        Entry e;
        e.size = qint64(r.u64(at, ok));
        e.modified = qint64(r.u64(at + 8, ok));
        e.signature.hash = r.u64(at + 16, ok);
        e.signature.size = QSize(int(r.u32(at + 24, ok)), int(r.u32(at + 28, ok)));
        at += 32;
        entries.insert(path, e);
    }
    if (ok)
        m_entries = std::move(entries);
}

std::optional<PictureSignature> PictureHashCache::signatureOf(const QString& path)
{
    const std::optional<RegularFileFacts> now = regularFileFacts(path);
    if (!now)
        return std::nullopt;
    return signatureOf(path, *now);
}

std::optional<PictureSignature> PictureHashCache::signatureOf(const QString& path,
                                                              const RegularFileFacts& now)
{
    {
        const QMutexLocker lock(&m_mutex);
        const auto it = m_entries.constFind(path);
        if (it != m_entries.cend() && it->size == now.size && it->modified == now.modified)
            return it->signature;
    }
    const std::optional<PictureSignature> made = pictureSignatureOfFile(path);
    if (!made)
        return std::nullopt;
    const QMutexLocker lock(&m_mutex);
    if (m_entries.size() < kMaxEntries || m_entries.contains(path)) {
        m_entries.insert(path, Entry{now.size, now.modified, *made});
        m_changed = true;
    }
    return made;
}

bool PictureHashCache::save()
{
    const QMutexLocker lock(&m_mutex);
    if (!m_changed)
        return true;
    // Entries of files that are gone go with the next save.
    QByteArray out(kMagic.data(), kMagic.size());
    put<std::uint32_t>(out, 0);
    std::uint32_t count = 0;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        const QByteArray name = it.key().toUtf8();
        if (name.size() > 0xFFFF || !pathExists(it.key()))
            continue;
        put<std::uint16_t>(out, std::uint16_t(name.size()));
        out.append(name);
        put<std::uint64_t>(out, std::uint64_t(it->size));
        put<std::uint64_t>(out, std::uint64_t(it->modified));
        put<std::uint64_t>(out, it->signature.hash);
        put<std::uint32_t>(out, std::uint32_t(it->signature.size.width()));
        put<std::uint32_t>(out, std::uint32_t(it->signature.size.height()));
        ++count;
    }
    qToLittleEndian(count, out.data() + kMagic.size());
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    AtomicFile file(m_file);
    if (!(file.open() && file.write(out) && file.commit()))
        return false;
    m_changed = false;
    return true;
}

qsizetype PictureHashCache::size() const
{
    const QMutexLocker lock(&m_mutex);
    return m_entries.size();
}

} // namespace lmx
