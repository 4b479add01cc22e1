#pragma once

#include "platform/UserInterface.h"

namespace lmx {

// The file-open dialog of cmd::ImportImage: any existing file; on OK its path.
class ImportImageRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("ImportImageFile"); }

    QString title = QStringLiteral("Импортировать изображение в итоговый набор");
    QString filterText = QStringLiteral("Все файлы изображений (*)");
    QString path;
};

} // namespace lmx
