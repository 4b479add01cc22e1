#pragma once

#include "document/Fields.h"
#include "platform/UserInterface.h"

#include <QStringList>

#include <array>

namespace lmx {

// Dialog 136: giView1..giView11 and giViewField1..giViewField13 in and out, the field names in.
class ViewSettingsRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("CNastrView"); }

    std::array<int, 11> view{};
    std::array<int, kFieldCount> viewField{};
    QStringList fieldNames;
};

} // namespace lmx
