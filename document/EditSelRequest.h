#pragma once

#include "document/Fields.h"
#include "platform/UserInterface.h"

#include <QStringList>

#include <array>

namespace lmx {

// Dialog 159: one record's 13 fields in and out, its index key, the field names, the path
// mode and prefix for the file chooser.
class EditSelRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("CEditSel"); }

    std::array<QString, kFieldCount> fields;
    QString indexKey;
    QStringList fieldNames;
    int pathMode = 0; // giDop1: 0 absolute, 1 relative
    QString prefix = QStringLiteral("Images\\");
    QString setFilePath; // where the preview also looks for a relative field 13
    // Field 13 as stored, where fields holds it as shown (a name not in UTF-8 decoded): the
    // preview reads the file by it. Empty: fields holds it as stored.
    QString storedImageFile;

    QString previewPath() const
    {
        return storedImageFile.isEmpty() ? fields[FieldImageFile] : storedImageFile;
    }
};

} // namespace lmx
