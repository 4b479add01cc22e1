#pragma once

#include "setops/MovedImages.h"

namespace lmx {

class CLumarexDoc;

// cmd::FindMovedImages: lists the records whose picture is missing, asks for a folder,
// searches it with progress and Cancel, and rewrites field 13 of the proposals the user
// confirms. Under a filter only the shown records are looked at.
void FindMovedImages(CLumarexDoc& doc, const KnownFileSize& knownSize = {});

namespace moved_images_text {
inline QString title()
{
    return QStringLiteral("Поиск перемещённых изображений");
}
inline QString nothingMissing()
{
    return QStringLiteral("Изображения всех записей итогового набора найдены: искать нечего.");
}
inline QString searching()
{
    return QStringLiteral("Поиск изображений... Просмотрено файлов: %1");
}
} // namespace moved_images_text

} // namespace lmx
