#pragma once

#include "document/CLumarexDoc.h"
#include "platform/UserInterface.h"

#include <QStringList>

namespace lmx {

// Dialog 179: the 13 field names in, the filter condition in and out.
class FilterRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("CFilter"); }

    // The operators of a kind (0 text, 1 number, 2 date), as the dialog lists them.
    static QStringList operatorNames(int kind)
    {
        if (kind == 0)
            return {QStringLiteral("содержит"),   QStringLiteral("не содержит"),
                    QStringLiteral("начинается"), QStringLiteral("заканчивается"),
                    QStringLiteral("равно"),      QStringLiteral("не равно")};
        return {QStringLiteral("равно"),  QStringLiteral("не равно"),
                QStringLiteral("больше"), QStringLiteral("больше или равно"),
                QStringLiteral("меньше"), QStringLiteral("меньше или равно")};
    }
    // Only the text kind's "равно" and "не равно" work with an empty value.
    static bool acceptsEmptyValue(int kind, int op) { return kind == 0 && (op == 4 || op == 5); }

    QStringList fieldNames;
    FilterCondition condition;
};

} // namespace lmx
