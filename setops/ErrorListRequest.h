#pragma once

#include "platform/UserInterface.h"

#include <QStringList>

namespace lmx {

// Dialog 187 "Сообщение": the source paths of the files that could not be copied. The
// dialog shows them in alphabetical order.
class ErrorListRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("CErrorDlg"); }

    QStringList paths;
};

} // namespace lmx
