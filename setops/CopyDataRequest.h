#pragma once

#include "platform/UserInterface.h"

#include <QStringList>

namespace lmx {

// Dialog 204: the 13 field names in, source and target field (0..12) in and out.
class CopyDataRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("CCopyData"); }

    QStringList fieldNames;
    int source = 0;
    int target = 1;
};

} // namespace lmx
