#pragma once

#include "document/Fields.h"
#include "platform/UserInterface.h"

#include <QStringList>

#include <array>

namespace lmx {

// Dialog 151: the field names and the step in; giPrintField1..13, giPrint1..8 and the working
// vertical distance in and out.
class PrintLayoutRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("CNastrPrnMaket"); }

    QStringList fieldNames;
    std::array<int, kFieldCount> printField{};
    std::array<int, 8> print{}; // giPrint1..giPrint8
    int distance = 0;           // working copy of giPrAdv12, adjusted by the field clicks
    int step = 0;               // giPrAdv5

    // The working distance after the field check box `field` (0..12) was switched on or off:
    // the step added or taken, three times for field 11, each time kept within 10..165.
    static int adjustedDistance(int distance, int step, int field, bool on);
};

// Dialog 155: giPrAdv1..14, gsPrAdv1 and gsPrAdv2 in and out.
class AdvancedPrintRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("CNastrPrnAdv"); }

    std::array<int, 14> adv{}; // giPrAdv1..giPrAdv14
    QString header;
    QString footer;
};

} // namespace lmx
