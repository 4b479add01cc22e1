#pragma once

#include "platform/UserInterface.h"

#include <QStringList>

namespace lmx {

// Dialog 218: the 13 field names in, the field (0..12) and the value in and out.
class PasteDataRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("CPasteData"); }

    QStringList fieldNames;
    int field = 1;
    QString value;
};

} // namespace lmx
