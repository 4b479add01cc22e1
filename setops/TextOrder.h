#pragma once

#include <QList>
#include <QStringList>

namespace lmx {

// The positions of texts in cp1251 order (lower-case forms when fold is set), equal texts in
// their given order; each text is converted once, so a comparison is a plain string compare.
QList<qsizetype> stableTextOrder(const QStringList& texts, bool fold, bool descending = false);

} // namespace lmx
