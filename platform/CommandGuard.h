#pragma once

#include "platform/InvalidArgument.h"
#include "platform/UserInterface.h"

#include <utility>

namespace lmx {

// Runs one command; an index outside a column abandons it with the framework's report.
template <class Command> bool runGuarded(IUserInterface& ui, Command&& command)
{
    try {
        std::forward<Command>(command)();
        return true;
    } catch (const InvalidArgument&) {
        ui.notify(InvalidArgument::message(), MessageIcon::Error);
        return false;
    }
}

} // namespace lmx
