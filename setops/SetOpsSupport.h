#pragma once

// Small helpers shared by the set operations; not part of the layer's interface.

#include "document/CLumarexDoc.h"
#include "document/Fields.h"

#include <QStringList>

namespace lmx::setops_detail {

inline QStringList fieldNames(const CLumarexDoc& doc)
{
    QStringList names;
    names.reserve(kFieldCount);
    for (int f = 0; f < kFieldCount; ++f)
        names.append(doc.settings().fieldName(f));
    return names;
}

// The redraw after the preliminary set changed: every view while the final set is empty (its
// pane previews the preliminary picture), else the preliminary pane.
void requestPreliminaryRedraw(CLumarexDoc& doc);

inline QString emptySetText()
{
    return QStringLiteral("Набор изображений пуст!");
}
inline QString finalLimitText()
{
    return QStringLiteral("Набор содержит более 30000 изображений.\nБудут показаны первые 30000.");
}
inline QString preliminaryLimitText()
{
    return QStringLiteral("Найдено более 30000 изображений.\nБудут показаны первые 30000.");
}

} // namespace lmx::setops_detail
