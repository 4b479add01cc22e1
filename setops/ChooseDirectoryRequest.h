#pragma once

#include "platform/UserInterface.h"

namespace lmx {

// The desktop's folder chooser: a title in, on OK the chosen directory out.
class ChooseDirectoryRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("ChooseDirectory"); }

    QString title;
    QString directory;
};

} // namespace lmx
