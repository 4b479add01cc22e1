#include "access/MdbAnswerReader.h"

#include "access/AccessError.h"

#include <QtEndian>

#include <cstring>

namespace lmx {

using namespace mdbprotocol;

namespace {

// What has been read is dropped once it is this large, so a long answer never sits whole in
// memory.
constexpr qsizetype kKeepBytes = qsizetype(1) << 20;

} // namespace

MdbAnswerReader::MdbAnswerReader(Source source) : m_source(std::move(source)) {}

void MdbAnswerReader::broken(const char* what)
{
    throw AccessError(QStringLiteral("the database reader's answer is broken: %1")
                          .arg(QString::fromLatin1(what)));
}

const char* MdbAnswerReader::take(std::uint32_t size)
{
    if (m_buffer.size() - m_at < qsizetype(size)) {
        if (m_at >= kKeepBytes) {
            m_buffer.remove(0, m_at);
            m_at = 0;
        }
        while (m_buffer.size() - m_at < qsizetype(size)) {
            if (m_sourceEnded || !m_source(m_buffer)) {
                m_sourceEnded = true;
                broken("it stops short");
            }
        }
    }
    const char* at = m_buffer.constData() + m_at;
    m_at += size;
    return at;
}

void MdbAnswerReader::begin()
{
    if (std::memcmp(take(sizeof kMagic), kMagic, sizeof kMagic) != 0)
        broken("no magic");
}

Tag MdbAnswerReader::tag()
{
    const auto t = Tag(std::uint8_t(*take(1)));
    switch (t) {
    case Null:
    case Bool:
    case Integer:
    case Currency:
    case Single:
    case Double:
    case Date:
    case Text:
    case Decimal:
    case NoText:
    case Row:
    case End:
        return t;
    case Error: {
        if (Tag(std::uint8_t(*take(1))) != Text)
            broken("an error without its reason");
        throw AccessError(utf16());
    }
    }
    broken("an unknown tag");
}

std::int64_t MdbAnswerReader::int64()
{
    return qFromLittleEndian<std::int64_t>(take(8));
}

std::uint8_t MdbAnswerReader::byte()
{
    return std::uint8_t(*take(1));
}

double MdbAnswerReader::float64()
{
    const auto bits = qFromLittleEndian<std::uint64_t>(take(8));
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

float MdbAnswerReader::float32()
{
    const auto bits = qFromLittleEndian<std::uint32_t>(take(4));
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::uint32_t MdbAnswerReader::length()
{
    const auto n = qFromLittleEndian<std::uint32_t>(take(4));
    if (n > kMaxValueBytes)
        broken("a value longer than any database holds");
    return n;
}

QString MdbAnswerReader::utf16()
{
    const std::uint32_t units = length();
    if (units > kMaxValueBytes / 2)
        broken("a value longer than any database holds");
    const char* bytes = take(units * 2);
    QString s(qsizetype(units), Qt::Uninitialized);
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        std::memcpy(s.data(), bytes, size_t(units) * 2);
    } else {
        for (std::uint32_t i = 0; i < units; ++i)
            s[qsizetype(i)] = QChar(qFromLittleEndian<char16_t>(bytes + 2 * i));
    }
    return s;
}

QByteArray MdbAnswerReader::ascii()
{
    const std::uint32_t n = length();
    const char* bytes = take(n);
    return QByteArray(bytes, qsizetype(n));
}

void MdbAnswerReader::expect(Tag expected)
{
    if (tag() != expected)
        broken("an item out of place");
}

std::int64_t MdbAnswerReader::integer()
{
    expect(Integer);
    return int64();
}

bool MdbAnswerReader::boolean()
{
    expect(Bool);
    const std::uint8_t b = byte();
    if (b > 1)
        broken("a truth value that is neither");
    return b == 1;
}

QString MdbAnswerReader::text()
{
    expect(Text);
    return utf16();
}

void MdbAnswerReader::finish()
{
    if (m_buffer.size() > m_at)
        broken("bytes after its end");
    while (!m_sourceEnded) {
        if (!m_source(m_buffer))
            m_sourceEnded = true;
        else if (m_buffer.size() > m_at)
            broken("bytes after its end");
    }
}

} // namespace lmx
