#include "imaging/Exiv2Setup.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace lmx {

namespace {

std::recursive_mutex& xmpToolkitLock()
{
    static std::recursive_mutex lock;
    return lock;
}

void lockUnlock(void* data, bool lock)
{
    auto* mutex = static_cast<std::recursive_mutex*>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

} // namespace

std::unique_lock<std::recursive_mutex> lockXmpToolkit()
{
    return std::unique_lock<std::recursive_mutex>(xmpToolkitLock());
}

void initialiseExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::LogMsg::setHandler(nullptr);
        Exiv2::XmpParser::initialize(lockUnlock, &xmpToolkitLock());
        Exiv2::enableBMFF(true);
        Exiv2::XmpProperties::registerNs(kLumarexXmpNamespace, kLumarexXmpPrefix);
    });
}

} // namespace lmx
