#pragma once

#include "platform/UserInterface.h"

namespace lmx {

// Dialog 211 "Итоговый набор": read-only texts and the set's comment, which comes back.
class RightInfoRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("CRightInfo"); }

    static constexpr int kCommentLimit = 250;

    QString manualSort; // 1001
    QString filter;     // 1000
    QString count;      // 1004
    QString size;       // 1006
    QString bytes;      // 1005
    QString failures;   // 1007
    QString setFile;    // 1008
    // Whether the file on disk is the version the window holds; empty for a set never saved.
    QString diskVersion;
    QString comment; // 1011, editable
};

} // namespace lmx
