#include "platform/UserInterface.h"

namespace lmx {

DialogRequest::~DialogRequest() = default;
IUserInterface::~IUserInterface() = default;

} // namespace lmx
