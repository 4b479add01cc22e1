#pragma once

#include "platform/UserInterface.h"

#include <QList>
#include <QString>

namespace lmx {

// The records whose picture cannot be found, and the folder to look for them in.
class MovedImagesSearchRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("MovedImagesSearch"); }

    struct Row
    {
        QString name;   // field 1
        QString stored; // field 13
    };
    QList<Row> missing;
    // In: where the chooser starts; out: the folder chosen.
    QString folder;

    static QString noFolderMessage(const QString& folder)
    {
        return folder.isEmpty() ? QStringLiteral("Не выбрана папка!")
                                : QStringLiteral("Папка «%1» не найдена.").arg(folder);
    }
};

} // namespace lmx
