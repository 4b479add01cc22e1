#pragma once

#include "access/MdbProtocol.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace lmx {

// Writes the database reader's answer (access/MdbProtocol.h), in chunks handed to a sink.
class MdbAnswerWriter
{
public:
    // Takes the next bytes; false when they cannot go anywhere.
    using Sink = std::function<bool(const char* data, qsizetype size)>;

    explicit MdbAnswerWriter(Sink sink);

    void begin();
    void null() { put(mdbprotocol::Null); }
    void boolean(bool value);
    void integer(std::int64_t value) { tagged64(mdbprotocol::Integer, std::uint64_t(value)); }
    void currency(std::int64_t value) { tagged64(mdbprotocol::Currency, std::uint64_t(value)); }
    void single(float value);
    void real(double value) { tagged64(mdbprotocol::Double, bits(value)); }
    void date(double days) { tagged64(mdbprotocol::Date, bits(days)); }
    void text(const QString& value);
    // A Text item of at most `maxUnits` code units written in place: the bytes returned take
    // them little endian, until endText() says how many there are.
    char* beginText(qsizetype maxUnits);
    void endText(qsizetype units);
    void decimal(const QByteArray& ascii);
    void noText() { put(mdbprotocol::NoText); }
    void row() { put(mdbprotocol::Row); }
    void end(std::int64_t count);
    void error(const QString& reason);
    // Hands what is buffered to the sink; false when the sink (now or before) refused.
    bool flush();

private:
    static std::uint64_t bits(double value);
    void put(mdbprotocol::Tag tag) { m_buffer.append(char(tag)); }
    void tagged64(mdbprotocol::Tag tag, std::uint64_t value);
    void put32(std::uint32_t value);
    void maybeFlush();

    Sink m_sink;
    QByteArray m_buffer;
    qsizetype m_textAt = 0;
    bool m_ok = true;
};

} // namespace lmx
