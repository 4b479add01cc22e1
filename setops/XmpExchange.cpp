#include "setops/XmpExchange.h"

#include "document/CLumarexDoc.h"
#include "document/FinalSetChange.h"
#include "platform/AtomicFile.h"
#include "platform/FileNameBytes.h"
#include "platform/ImagePath.h"
#include "platform/ParallelFor.h"
#include "platform/UserInterface.h"
#include "setops/ProgressRequest.h"
#include "setops/SetOpsSupport.h"
#include "setops/XmpReportRequest.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <cstring>

namespace lmx {

namespace {

// What the steps work on: copies, never the document, since they may run on other threads.
struct ShownRecords
{
    QStringList pictures; // resolved; empty where the record names none
    std::array<QString, kXmpMappableFields> names;
};

ShownRecords shownRecords(const CLumarexDoc& doc)
{
    const CRecordTable& set = doc.finalSet();
    ShownRecords shown;
    shown.pictures.reserve(set.recordCount());
    for (qsizetype i = 0; i < set.recordCount(); ++i) {
        const QString& stored = set.field(FieldImageFile, i);
        shown.pictures.append(stored.isEmpty() ? QString()
                                               : resolveImagePath(stored, doc.pathName()));
    }
    for (int f = 0; f < kXmpMappableFields; ++f)
        shown.names[size_t(f)] = doc.settings().fieldName(f);
    return shown;
}

XmpRecord recordOf(const CRecordTable& set, qsizetype i, const ShownRecords& shown)
{
    XmpRecord record;
    for (int f = 0; f < kXmpMappableFields; ++f)
        record.values[size_t(f)] = set.field(f, i);
    record.names = shown.names;
    return record;
}

// Records in groups by picture, each group in the order of its records.
QList<QList<qsizetype>> byPicture(const QStringList& pictures)
{
    QList<QList<qsizetype>> groups;
    QHash<QString, qsizetype> groupOf;
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        auto it = groupOf.constFind(pictures.at(i));
        if (it == groupOf.cend()) {
            it = groupOf.insert(pictures.at(i), groups.size());
            groups.append(QList<qsizetype>());
        }
        groups[it.value()].append(i);
    }
    return groups;
}

QString shownFile(const QString& file)
{
    return displayedFileName(file);
}

// The writers sync each file before it replaces the old one but leave its folder to the run:
// once after the last write there, so that the new names are durable too.
QList<XmpRefusal> syncFolders(const QStringList& writtenFiles)
{
    QSet<QString> folders;
    for (const QString& file : writtenFiles)
        folders.insert(QFileInfo(file).absolutePath());
    QList<XmpRefusal> failed;
    for (const QString& folder : std::as_const(folders)) {
        int error = 0;
        // A folder gone since its files were written holds nothing left to make durable.
        if (!AtomicFile::syncDirectory(folder, &error) && error != ENOENT)
            failed.append({folder, QString::fromLocal8Bit(std::strerror(error))});
    }
    return failed;
}

void showReport(CLumarexDoc& doc, const QString& title, const QString& summary,
                const QList<XmpRefusal>& refused)
{
    XmpReportRequest report;
    report.title = title;
    report.summary = summary;
    for (const XmpRefusal& r : refused)
        report.refusals.append(QStringLiteral("%1: %2").arg(shownFile(r.file), r.reason));
    doc.ui().runDialog(report);
}

} // namespace

XmpWriteReport writeXmpOfShownRecords(CLumarexDoc& doc, const XmpWriter& writer, bool showProgress)
{
    const CRecordTable& set = doc.finalSet();
    const ShownRecords shown = shownRecords(doc);
    const qsizetype count = shown.pictures.size();
    QList<XmpRecord> records;
    records.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        records.append(recordOf(set, i, shown));
    QList<XmpWriteOutcome> outcomes(count);
    const auto write = [&](qsizetype i) {
        outcomes[i] = writer(shown.pictures.at(i), records.at(i));
        if (outcomes.at(i).file.isEmpty())
            outcomes[i].file = set.field(FieldImageFile, i);
    };
    XmpWriteReport report;
    report.records = count;
    qsizetype done = count;
    if (showProgress) {
        ProgressRequest progress;
        progress.title = QStringLiteral("Запись полей в XMP");
        progress.label = QStringLiteral("Запись XMP...");
        progress.stepLabel = QStringLiteral("Запись XMP: изображение %1 из %2");
        progress.total = count;
        progress.step = write;
        report.cancelled = !doc.ui().runDialog(progress);
        done = progress.done;
    } else {
        const QList<QList<qsizetype>> groups = byPicture(shown.pictures);
        parallelFor(groups.size(), [&](qsizetype g) {
            for (qsizetype i : groups.at(g))
                write(i);
        });
    }
    QStringList writtenFiles;
    for (qsizetype i = 0; i < done; ++i)
        if (outcomes.at(i).status == XmpWriteOutcome::Status::Written)
            writtenFiles.append(outcomes.at(i).file);
    report.refused.append(syncFolders(writtenFiles));
    for (qsizetype i = 0; i < done; ++i) {
        switch (outcomes.at(i).status) {
        case XmpWriteOutcome::Status::Written:
            ++report.written;
            break;
        case XmpWriteOutcome::Status::Unchanged:
            ++report.unchanged;
            break;
        case XmpWriteOutcome::Status::Refused:
            report.refused.append({outcomes.at(i).file, outcomes.at(i).reason});
            break;
        }
    }
    return report;
}

std::optional<XmpReadReport> readXmpIntoShownRecords(CLumarexDoc& doc, const XmpReader& reader,
                                                     bool showProgress)
{
    const ShownRecords shown = shownRecords(doc);
    const qsizetype count = shown.pictures.size();
    QList<XmpReadOutcome> outcomes(count);
    const auto read = [&](qsizetype i) {
        if (!shown.pictures.at(i).isEmpty())
            outcomes[i] = reader(shown.pictures.at(i), shown.names);
    };
    if (showProgress) {
        ProgressRequest progress;
        progress.title = QStringLiteral("Чтение полей из XMP");
        progress.label = QStringLiteral("Чтение XMP...");
        progress.stepLabel = QStringLiteral("Чтение XMP: изображение %1 из %2");
        progress.total = count;
        progress.step = read;
        if (!doc.ui().runDialog(progress) || progress.done < count)
            return std::nullopt;
    } else {
        parallelFor(count, read);
    }

    const CRecordTable& set = doc.finalSet();
    XmpReadReport report;
    report.records = count;
    struct Edit
    {
        int field;
        qsizetype record;
        QString value;
    };
    QList<Edit> edits;
    for (qsizetype i = 0; i < count; ++i) {
        const XmpReadOutcome& outcome = outcomes.at(i);
        switch (outcome.status) {
        case XmpReadOutcome::Status::NoXmp:
            ++report.noXmp;
            continue;
        case XmpReadOutcome::Status::Refused:
            report.refused.append({outcome.file, outcome.reason});
            continue;
        case XmpReadOutcome::Status::Read:
            ++report.read;
            break;
        }
        bool changed = false;
        for (int f = 0; f < kXmpMappableFields; ++f) {
            const std::optional<QString>& value = outcome.values[size_t(f)];
            if (!value)
                continue;
            if (*value != set.field(f, i)) {
                edits.append({f, i, *value});
                changed = true;
            }
        }
        report.changed += changed ? 1 : 0;
    }
    if (edits.isEmpty())
        return report;
    WaitCursor wait(doc.ui());
    FinalSetChange change(doc, xmp_text::readUndoName());
    for (const Edit& e : std::as_const(edits))
        change.setField(e.field, e.record, e.value);
    change.finish();
    return report;
}

QString xmpWriteSummary(const XmpWriteReport& report)
{
    QString text = QStringLiteral("Записей: %1. Записано файлов: %2, без изменений: %3, "
                                  "отказано: %4.")
                       .arg(report.records)
                       .arg(report.written)
                       .arg(report.unchanged)
                       .arg(report.refused.size());
    if (report.cancelled)
        text += QStringLiteral("\nЗапись прервана; уже записанные файлы остались записанными.");
    return text;
}

QString xmpReadSummary(const XmpReadReport& report)
{
    return QStringLiteral("Записей: %1. Прочитано из XMP: %2 (изменено записей: %3), "
                          "без XMP: %4, отказано: %5.")
        .arg(report.records)
        .arg(report.read)
        .arg(report.changed)
        .arg(report.noXmp)
        .arg(report.refused.size());
}

void WriteFieldsToXmp(CLumarexDoc& doc, const std::function<XmpWriter(bool embed)>& writerFor)
{
    if (doc.finalSet().isEmpty()) {
        doc.ui().notify(setops_detail::emptySetText());
        return;
    }
    const Answer embed = doc.ui().ask(xmp_text::embedQuestion(), Buttons::YesNoCancelDefaultNo,
                                      MessageIcon::Question);
    if (embed == Answer::Cancel)
        return;
    const XmpWriteReport report =
        writeXmpOfShownRecords(doc, writerFor(embed == Answer::Yes), true);
    showReport(doc, QStringLiteral("Запись полей в XMP"), xmpWriteSummary(report), report.refused);
}

bool ReadFieldsFromXmp(CLumarexDoc& doc, const XmpReader& reader)
{
    if (doc.finalSet().isEmpty()) {
        doc.ui().notify(setops_detail::emptySetText());
        return false;
    }
    const std::optional<XmpReadReport> report = readXmpIntoShownRecords(doc, reader, true);
    if (!report)
        return false;
    showReport(doc, QStringLiteral("Чтение полей из XMP"), xmpReadSummary(*report),
               report->refused);
    return report->changed > 0;
}

} // namespace lmx
