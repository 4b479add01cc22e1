#pragma once

#include "platform/UserInterface.h"

namespace lmx {

// Dialog 199 "Переименовать файл": the image's name and the parts of its file in, the new
// name and the copy choice out.
class RenameRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("CMyRename"); }

    static constexpr int kNewNameLimit = 200;

    QString from;      // 1000: field 1
    QString newName;   // 1005: the file name without its extension
    QString extension; // 1006: with its dot
    bool makeCopy = false;
};

} // namespace lmx
