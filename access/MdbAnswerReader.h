#pragma once

#include "access/MdbProtocol.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace lmx {

// Reads the database reader's answer (access/MdbProtocol.h) item by item as its bytes arrive.
// Every tag and length is checked against the bytes that have come before anything is
// allocated for them; an Error item, a tag out of place, a length past what the protocol
// allows and an answer that stops short all throw AccessError.
class MdbAnswerReader
{
public:
    // Appends the next bytes of the answer to `buffer`; false once there are no more. It may
    // throw AccessError itself (a helper out of time).
    using Source = std::function<bool(QByteArray& buffer)>;

    explicit MdbAnswerReader(Source source);

    // The magic at the start.
    void begin();
    // The next tag; an Error item throws with its reason.
    mdbprotocol::Tag tag();
    // The payloads of the tags.
    std::int64_t int64();
    std::uint8_t byte();
    double float64();
    float float32();
    QString utf16();
    QByteArray ascii();

    // A tag that must be `expected`, with its payload.
    void expect(mdbprotocol::Tag expected);
    std::int64_t integer();
    bool boolean();
    QString text();
    // The answer has ended: no byte after the last item.
    void finish();

    // Throws the AccessError of an answer that is not what the protocol says.
    [[noreturn]] static void broken(const char* what);

private:
    const char* take(std::uint32_t size);
    std::uint32_t length();

    Source m_source;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    bool m_sourceEnded = false;
};

} // namespace lmx
