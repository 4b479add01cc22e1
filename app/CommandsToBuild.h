#pragma once

#include <QList>

namespace lmx {

// Commands of the menus and keys whose handlers are still to be written. Until then the
// application takes them and tells the user the function is not available yet. Whoever adds a
// handler to a layer's table removes its command from this list (CommandsToBuild.cpp); a
// command must never be in both.
const QList<int>& commandsStillToBuild();

} // namespace lmx
