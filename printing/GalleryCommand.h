#pragma once

#include "platform/CommandMap.h"

#include <QString>

#include <span>

namespace lmx {

class CLumarexDoc;

// cmd::MakeWebGallery: asks where and how (GalleryRequest), makes the gallery of the final set
// as shown (under a filter the records that pass it) off the window's thread with progress and
// Cancel, and tells the outcome in the status bar, a failure in a message. True when the
// gallery was written.
bool CreateWebGallery(CLumarexDoc& doc);

// The document's table of that command: enabled while the final set shows a record.
std::span<const CommandEntry<CLumarexDoc>> galleryCommands();

namespace gallery_text {
inline QString title()
{
    return QStringLiteral("Веб-галерея");
}
inline QString noFolder()
{
    return QStringLiteral("Укажите папку для веб-галереи.");
}
inline QString notAGallery(const QString& folder)
{
    return QStringLiteral("В папке %1 уже есть index.html, сделанный не этой программой. "
                          "Заменить его веб-галереей?")
        .arg(folder);
}
inline QString making(qsizetype pictures)
{
    return QStringLiteral("Создание веб-галереи... Готово изображений: %1 из ") +
           QString::number(pictures);
}
inline QString done(const QString& folder, qsizetype records, qsizetype made)
{
    return QStringLiteral("Веб-галерея создана в %1: записей %2, новых изображений %3")
        .arg(folder)
        .arg(records)
        .arg(made);
}
inline QString cancelled()
{
    return QStringLiteral("Создание веб-галереи отменено");
}
inline QString failed(const QString& reason)
{
    return QStringLiteral("Не удалось создать веб-галерею:\n") + reason;
}
} // namespace gallery_text

} // namespace lmx
