#include "printing/GalleryContent.h"

#include "platform/FileNameBytes.h"
#include "platform/ImagePath.h"

#include <QFileInfo>

namespace lmx {

GalleryContent GalleryContent::of(const SetSettings& settings, const CRecordTable& shown,
                                  const QString& setFilePath)
{
    GalleryContent content;
    for (int f = 0; f < kFieldCount; ++f) {
        content.fieldNames[size_t(f)] = settings.fieldName(f);
        if (f != FieldName && settings.get(viewField(f)) != 0)
            content.shownFields.append(f);
    }
    content.title = defaultTitle(settings, setFilePath);
    content.records.reserve(shown.recordCount());
    for (qsizetype i = 0; i < shown.recordCount(); ++i) {
        Record r;
        r.fields = shown.fields(i);
        const QString& stored = r.fields[FieldImageFile];
        if (!stored.isEmpty())
            r.picture = resolveImagePath(stored, setFilePath);
        // A gallery is made to be published: where the picture lies on this disk stays here.
        r.fields[FieldImageFile] =
            r.picture.isEmpty() ? QString() : QFileInfo(r.picture).fileName();
        // Pages are UTF-8 text: a name's raw bytes show as the panes show them.
        for (QString& text : r.fields)
            if (carriesRawBytes(text))
                text = displayedFileName(text);
        content.records.append(std::move(r));
    }
    return content;
}

QString GalleryContent::defaultTitle(const SetSettings& settings, const QString& setFilePath)
{
    const QString& header = settings.get(StrSetting::gsPrAdv1);
    if (settings.get(IntSetting::giPrAdv1) != 0 && !header.trimmed().isEmpty())
        return header;
    const QString name = QFileInfo(setFilePath).completeBaseName();
    return name.isEmpty() ? QStringLiteral("Без имени") : name;
}

} // namespace lmx
