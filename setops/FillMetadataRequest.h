#pragma once

#include "platform/UserInterface.h"
#include "setops/PictureMetadata.h"

#include <QStringList>

namespace lmx {

// The field to fill, the metadata to fill it with and what becomes of pictures without such
// metadata. The field names are those a fill may write: every field but the picture's file.
class FillMetadataRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("CFillMetadata"); }

    QStringList fieldNames;
    int field = 1; // 0..fieldNames.size() - 1
    MetadataSource source = MetadataSource::DateTaken;
    bool clearMissing = false;
};

} // namespace lmx
