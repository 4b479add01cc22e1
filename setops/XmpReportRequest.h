#pragma once

#include "platform/UserInterface.h"

#include <QStringList>

namespace lmx {

// The end of a run over the pictures' XMP: what was done, and each file refused with why.
class XmpReportRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("CXmpReport"); }

    QString title;
    QString summary;
    QStringList refusals; // "file: reason", in the order of the records
};

} // namespace lmx
