#pragma once

#include <QDateTime>

namespace lmx {

// "Now" as the program sees it; injected so that dates entered are testable.
class IClock
{
public:
    virtual ~IClock();
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock final : public IClock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace lmx
