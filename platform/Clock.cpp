#include "platform/Clock.h"

namespace lmx {

IClock::~IClock() = default;

} // namespace lmx
