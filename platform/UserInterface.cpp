/*
 * Defines the virtual destructors of the three abstract interfaces out of line.
 */
#include "platform/UserInterface.h"

#include "platform/DesktopShell.h"

namespace lmx {

DialogRequest::~DialogRequest() = default;
IUserInterface::~IUserInterface() = default;
IDesktopShell::~IDesktopShell() = default;

} // namespace lmx
