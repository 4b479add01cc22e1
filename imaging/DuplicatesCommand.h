#pragma once

#include <QString>

namespace lmx {

class CLumarexDoc;

enum class DuplicateSource { Preliminary, Final };

// cmd::FindDuplicates on one set of the document (the final set as shown, under a filter the
// records shown): asks whether resized, recompressed or converted copies count too, searches
// off the window's thread with progress and Cancel, lets the user mark the records to take out
// of the set (one undo point for the final set) and, only when asked and confirmed, moves
// their files to the desktop's trash. True when records were taken out.
bool FindDuplicates(CLumarexDoc& doc, DuplicateSource source);

namespace duplicates_text {
inline QString title()
{
    return QStringLiteral("Поиск дубликатов");
}
inline QString modeQuestion()
{
    return QStringLiteral("Искать также уменьшенные, пересжатые и преобразованные копии "
                          "изображений?\n\n"
                          "Да - также такие копии, Нет - только одинаковые файлы.");
}
inline QString searching(qsizetype total)
{
    return QStringLiteral("Поиск дубликатов... Просмотрено изображений: %1 из ") +
           QString::number(total);
}
inline QString noneFound()
{
    return QStringLiteral("Дубликатов не найдено.");
}
inline QString undoName()
{
    return QStringLiteral("удаление дубликатов");
}
inline QString files(qsizetype count)
{
    const qsizetype tens = count % 100, ones = count % 10;
    if (ones == 1 && tens != 11)
        return QStringLiteral("%1 файл").arg(count);
    if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        return QStringLiteral("%1 файла").arg(count);
    return QStringLiteral("%1 файлов").arg(count);
}
inline QString trashQuestion(qsizetype count)
{
    return QStringLiteral("Переместить в корзину %1?").arg(files(count));
}
inline QString sameFileStays(qsizetype names)
{
    return QStringLiteral("Не перемещено в корзину: %1 - это другие имена (жёсткие ссылки) "
                          "файлов, которые остаются в наборе; место на диске они не занимают.")
        .arg(files(names));
}
inline QString removed(qsizetype records)
{
    return QStringLiteral("Дубликаты убраны из набора, записей: %1").arg(records);
}
inline QString removedAndTrashed(qsizetype records, qsizetype trashed)
{
    return QStringLiteral("Дубликаты убраны из набора, записей: %1; в корзину перемещено: %2")
        .arg(records)
        .arg(files(trashed));
}
inline QString trashFailed()
{
    return QStringLiteral("Не удалось переместить в корзину:");
}
} // namespace duplicates_text

} // namespace lmx
