#include "imaging/DecodeBudget.h"

#include <algorithm>

namespace lmx {

DecodeBudget::DecodeBudget(qint64 limitBytes) : m_limit(std::max<qint64>(1, limitBytes)) {}

bool DecodeBudget::reserve(qint64 bytes)
{
    bytes = std::max<qint64>(0, bytes);
    std::unique_lock lock(m_mutex);
    m_released.wait(lock,
                    [&] { return m_closed || m_inFlight == 0 || m_inFlight + bytes <= m_limit; });
    if (m_closed)
        return false;
    m_inFlight += bytes;
    m_peak = std::max(m_peak, m_inFlight);
    return true;
}

void DecodeBudget::release(qint64 bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_inFlight = std::max<qint64>(0, m_inFlight - std::max<qint64>(0, bytes));
    }
    m_released.notify_all();
}

void DecodeBudget::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_released.notify_all();
}

qint64 DecodeBudget::inFlightBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_inFlight;
}

qint64 DecodeBudget::peakInFlightBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_peak;
}

} // namespace lmx
