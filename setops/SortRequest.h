#pragma once

#include "document/CLumarexDoc.h"
#include "platform/UserInterface.h"

#include <QStringList>

namespace lmx {

// Dialog 175: the 13 field names in, the sort settings in and out.
class SortRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("CSort"); }

    QStringList fieldNames;
    SortChoice choice;
};

} // namespace lmx
