#pragma once

#include "setops/XmpFields.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace lmx {

class CLumarexDoc;

struct XmpRefusal
{
    QString file;
    QString reason;
};

struct XmpWriteReport
{
    qsizetype records = 0;
    qsizetype written = 0;
    qsizetype unchanged = 0;
    QList<XmpRefusal> refused;
    bool cancelled = false; // the files written before the Cancel stay written
};

struct XmpReadReport
{
    qsizetype records = 0;
    qsizetype read = 0;  // records whose picture has XMP with some of the fields
    qsizetype noXmp = 0; // records whose picture has none
    qsizetype changed = 0;
    QList<XmpRefusal> refused;
};

// The shown records of the final set (those the filter passes) written to their pictures' XMP,
// one picture after the other: through the progress dialog with `showProgress`, otherwise on
// every core (records naming the same picture in their order, so the last one wins). The set
// does not change.
XmpWriteReport writeXmpOfShownRecords(CLumarexDoc& doc, const XmpWriter& writer, bool showProgress);

// The shown records filled from their pictures' XMP, with one undo point (written back under a
// filter); a field without a value in the XMP keeps its value. With `showProgress` Cancel
// changes nothing: nullopt.
std::optional<XmpReadReport> readXmpIntoShownRecords(CLumarexDoc& doc, const XmpReader& reader,
                                                     bool showProgress);

// The commands of the Service menu: the embedding question (asked once), the run with
// progress, the report. `writerFor(embed)` gives the file side. True when the set changed.
void WriteFieldsToXmp(CLumarexDoc& doc, const std::function<XmpWriter(bool embed)>& writerFor);
bool ReadFieldsFromXmp(CLumarexDoc& doc, const XmpReader& reader);

QString xmpWriteSummary(const XmpWriteReport& report);
QString xmpReadSummary(const XmpReadReport& report);

namespace xmp_text {
inline QString embedQuestion()
{
    return QStringLiteral("Записать поля также внутрь самих изображений (JPEG, PNG, TIFF, WebP)?\n"
                          "Это изменит файлы изображений: меняется только их XMP. "
                          "«Нет» — только XMP-файлы рядом с изображениями.");
}
inline QString readUndoName()
{
    return QStringLiteral("чтение полей из XMP");
}
} // namespace xmp_text

} // namespace lmx
