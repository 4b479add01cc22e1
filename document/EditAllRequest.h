#pragma once

#include "document/CRecordTable.h"
#include "platform/FileNameBytes.h"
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
    // Field 13 as stored when a record's file name is not UTF-8 (records holds every field 13
    // as shown); empty when no name is such.
    QStringList storedImageFiles;

    // The file the preview reads for a record whose field 13 now reads `shown`.
    QString previewPath(qsizetype record, const QString& shown) const
    {
        return record < storedImageFiles.size() ? editedFileName(storedImageFiles.at(record), shown)
                                                : shown;
    }
};

} // namespace lmx
