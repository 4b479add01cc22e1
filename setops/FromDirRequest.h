#pragma once

#include "platform/UserInterface.h"

#include <QStringList>

namespace lmx {

// Dialog 134: the directory text and a copy of the additional extension in; on OK the
// directory text and the listed names, in list order.
class FromDirRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("CFromDir"); }

    QString directory;
    QString additionalExtension;
    bool modernFormats = false; // the scan's setting giDop3, read by the dialog's listing too
    QStringList names;
};

} // namespace lmx
