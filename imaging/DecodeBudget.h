#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>

namespace lmx {

// The bytes that decodes running at once may hold together. A decode reserves what its picture's
// header says it will hold before it starts and gives it back when it is through; it waits while
// the others hold too much. One that alone would pass the limit goes when nothing else runs, so
// that every picture is made. Thread-safe.
class DecodeBudget
{
public:
    explicit DecodeBudget(qint64 limitBytes);

    // False when the budget was closed while waiting (or before): do not decode.
    bool reserve(qint64 bytes);
    void release(qint64 bytes);
    // For good: every wait ends and no more is reserved.
    void close();

    qint64 limitBytes() const { return m_limit; }
    qint64 inFlightBytes() const;
    qint64 peakInFlightBytes() const;

private:
    const qint64 m_limit;
    qint64 m_inFlight = 0;
    qint64 m_peak = 0;
    bool m_closed = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
};

} // namespace lmx
