#pragma once

#include "document/CRecordTable.h"
#include "platform/UserInterface.h"

#include <QStringList>

namespace lmx {

// Dialog 158: a private copy of the whole final set (index keys empty) in and out, and the
// field names.
class EditAllRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("CEditAll"); }

    CRecordTable records;
    QStringList fieldNames;
    QString setFilePath; // where the preview also looks for a relative field 13
};

} // namespace lmx
