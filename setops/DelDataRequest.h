#pragma once

#include "platform/UserInterface.h"

#include <QStringList>

namespace lmx {

// Dialog 207: the names of the ten user fields (fields 2..11) in, the chosen one (0..9) in and
// out.
class DelDataRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("CDelData"); }

    QStringList userFieldNames;
    int field = 0;
};

} // namespace lmx
