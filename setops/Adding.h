#pragma once

#include "setops/XmpFields.h"

#include <QString>

namespace lmx {

class CLumarexDoc;
class DragRecord;

// cmd::AddSelected (Ins, double click): adds the preliminary pane's current entry.
bool OnAddSelected(CLumarexDoc& doc, qsizetype current);

// cmd::AddAll: adds every preliminary entry. With `xmp` (and the program's setting on) each
// new record takes the fields its picture's XMP gives, read first with progress off the
// user-interface thread; Cancel there adds nothing.
bool OnAddAll(CLumarexDoc& doc, const XmpReader& xmp = {});

// The drop of a drag from the preliminary pane onto the final pane.
bool AddDroppedImage(CLumarexDoc& doc, const DragRecord& drag);

// cmd::ImportImage: any file picked in a file dialog.
bool ImportImage(CLumarexDoc& doc);

// The question asked when a record of that name is present already.
QString duplicateQuestion(const QString& name);

inline QString addingRefusedText()
{
    return QStringLiteral("Нельзя добавлять изображения, когда установлен фильтр!");
}
inline QString placeholderText()
{
    return QStringLiteral("(Здесь могут быть данные)");
}

} // namespace lmx
