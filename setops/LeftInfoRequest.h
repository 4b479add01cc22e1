/*
 * Carries the texts of a read-only summary dialog as plain strings, so numbers must be formatted
 * before they are stored here; dialogName() repeats name().
 */
#pragma once

#include "platform/UserInterface.h"

namespace lmx {

// Dialog 209 "Предварительный набор": five read-only texts.
class LeftInfoRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("CLeftInfo"); }

    QString directory; // 1000
    QString count;     // 1004
    QString size;      // 1006
    QString bytes;     // 1005
    QString failures;  // 1007
};

} // namespace lmx
