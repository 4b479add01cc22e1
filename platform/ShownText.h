#pragma once

#include <QString>
#include <QStringView>

namespace lmx {

// How many characters of a line of text `lineHeight` high could show in `room` across (both
// in the same units), by the rule of InputBudgets.h; 0 for no room.
qsizetype charactersThatCanShow(double room, double lineHeight);

// The first `count` characters of prefix and text together, without copying more of either,
// and without half of a pair of UTF-16 units at the end.
QString firstCharacters(QStringView prefix, QStringView text, qsizetype count);

} // namespace lmx
