#pragma once

#include "platform/UserInterface.h"

#include <QDateTime>
#include <QString>

namespace lmx {

// The question before saving over a set file that someone else changed since the document
// read or wrote it. Cancel (the default) replaces nothing.
class SetFileChangedRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("SetFileChanged"); }

    enum class Choice { SaveAnyway, SaveAs };

    QString path;
    QDateTime modified;
    Choice choice = Choice::SaveAs;

    QString text() const;
    static QString saveAnywayText() { return QStringLiteral("Сохранить всё равно"); }
    static QString saveAsText() { return QStringLiteral("Сохранить как другой файл..."); }
    static QString cancelText() { return QStringLiteral("Отмена"); }
};

} // namespace lmx
