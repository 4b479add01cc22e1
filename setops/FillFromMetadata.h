#pragma once

#include "setops/PictureMetadata.h"

#include <QString>

#include <functional>
#include <optional>

namespace lmx {

class CLumarexDoc;

// Reads what a picture file says about itself; nothing when the file cannot be read (missing,
// not a regular file, malformed). A file without metadata gives an empty PictureMetadata. Runs
// off the user-interface thread.
using PictureMetadataReader = std::function<std::optional<PictureMetadata>(const QString& path)>;

struct MetadataFill
{
    int field = 1; // 0..11: field 13 names the picture itself and is never filled
    MetadataSource source = MetadataSource::DateTaken;
    // Records whose picture has no such metadata are cleared instead of keeping their value.
    // A picture that cannot be read always keeps the value.
    bool clearMissing = false;
};

struct MetadataFillResult
{
    qsizetype records = 0;
    qsizetype filled = 0;     // a value from the metadata
    qsizetype missing = 0;    // read, but no such metadata
    qsizetype unreadable = 0; // the file could not be read
    qsizetype changed = 0;
};

// Fills the field of every shown record of the final set (written back under a filter) with
// one undo point; the set is marked modified when a record changed. With `showProgress` the
// files are read through the progress dialog, and Cancel there changes nothing: nullopt.
std::optional<MetadataFillResult> fillFieldFromMetadata(CLumarexDoc& doc, const MetadataFill& fill,
                                                        const PictureMetadataReader& reader,
                                                        bool showProgress);

// The command: the dialog, then the fill with progress. True when the set changed.
bool FillFieldFromMetadata(CLumarexDoc& doc, const PictureMetadataReader& reader);

// The value a field can hold: cut to the field's length (keywords before the first one that
// does not fit whole).
QString fitIntoField(const QString& text, int field, MetadataSource source);

inline QString fillFromMetadataUndoName()
{
    return QStringLiteral("заполнение поля из метаданных");
}
inline QString noMetadataFoundText()
{
    return QStringLiteral("Ни у одного изображения набора нет таких метаданных.");
}
// Told in the status bar after a fill that found something.
QString fillOutcomeText(const QString& fieldName, const MetadataFillResult& result);

} // namespace lmx
