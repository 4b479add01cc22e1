#include "setops/Adding.h"

#include "document/CLumarexDoc.h"
#include "document/FinalSetChange.h"
#include "document/ProgramContext.h"
#include "document/XmpFieldMapping.h"
#include "platform/Clock.h"
#include "platform/UserInterface.h"
#include "setops/DragRecord.h"
#include "setops/ImportImageRequest.h"
#include "setops/ProgressRequest.h"
#include "setops/SetOpsSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace lmx {
namespace {

// A relative path is resolved against the current directory at the moment of adding, so the stored
// text no longer depends on later directory changes.
QString absolutePath(const QString& path)
{
    return QDir::isRelativePath(path) ? QDir::current().absoluteFilePath(path) : path;
}

// Field 13 of a new record by the path mode of the set. The relative form takes the file's
// own name from its path: field 1 shows a name that is not UTF-8 decoded.
QString storedPath(const CLumarexDoc& doc, const QString& fullPath)
{
    if (doc.settings().get(IntSetting::giDop1) == 1)
        return doc.settings().get(StrSetting::gsDop2) + QFileInfo(fullPath).fileName();
    return absolutePath(fullPath);
}

QString todayText(const CLumarexDoc& doc)
{
    return doc.context().clock.today().toString(QStringLiteral("dd.MM.yyyy"));
}

void appendNewRecord(FinalSetChange& change, std::array<QString, kFieldCount> fields,
                     const XmpFieldValues* fromXmp = nullptr)
{
    CRecordTable& set = change.set();
    if (set.isEmpty()) {
        fields[FieldUser1] = placeholderText();
        fields[FieldUser1 + 1] = placeholderText();
    }
    for (int f = 0; fromXmp && f < kXmpMappableFields; ++f) {
        if ((*fromXmp)[size_t(f)])
            fields[size_t(f)] = *(*fromXmp)[size_t(f)];
    }
    set.appendFields(fields);
}

// The fields the pictures of the preliminary set carry in the program's own XMP; nothing when
// the user cancelled.
std::optional<QList<XmpFieldValues>> preliminaryXmp(CLumarexDoc& doc, const XmpReader& reader)
{
    const CRecordTable& entries = doc.preliminarySet();
    const QStringList pictures = entries.column(FieldImageFile);
    std::array<QString, kXmpMappableFields> names;
    for (int f = 0; f < kXmpMappableFields; ++f)
        names[size_t(f)] = doc.settings().fieldName(f);
    QList<XmpFieldValues> values(pictures.size());
    ProgressRequest progress;
    progress.title = QStringLiteral("Добавление изображений");
    progress.label = QStringLiteral("Чтение полей из XMP...");
    progress.total = pictures.size();
    progress.step = [&](qsizetype i) {
        const XmpReadOutcome read = reader(absolutePath(pictures.at(i)), names);
        if (read.status == XmpReadOutcome::Status::Read)
            values[i] = read.values;
    };
    if (!doc.ui().runDialog(progress) || progress.done < pictures.size())
        return std::nullopt;
    return values;
}

// With a set of names the test is a hash lookup; without one it scans the name column. Both
// compare case-sensitively, so "A.jpg" and "a.jpg" count as different.
bool hasRecordNamed(const CLumarexDoc& doc, const QString& name, const QSet<QString>* names)
{
    if (names)
        return names->contains(name);
    return doc.finalSet().column(FieldName).contains(name);
}

// The duplicate question; true when the adding goes on.
bool passesDuplicateTest(CLumarexDoc& doc, const QString& name, Buttons buttons,
                         const QSet<QString>* names = nullptr)
{
    if (!hasRecordNamed(doc, name, names))
        return true;
    // No and Cancel both keep the record out, but only Cancel also raises the stop flag, which
    // ends a running Add all.
    const Answer answer = doc.ui().ask(duplicateQuestion(name), buttons, MessageIcon::Question);
    if (answer == Answer::Cancel)
        doc.setStopAddingRequested(true);
    return answer == Answer::Yes;
}

// Appends a record for preliminary entry i after the filter check and the duplicate question
// (Yes/No/Cancel; Cancel sets the document's stop-adding flag). names: the name fields of the
// final set, kept up to date by Add all; today: the date text, formatted once per command.
bool addFromPreliminary(CLumarexDoc& doc, FinalSetChange& change, qsizetype i, QSet<QString>* names,
                        const QString& today, const XmpFieldValues* fromXmp = nullptr)
{
    const CRecordTable& entries = doc.preliminarySet();
    if (entries.isEmpty())
        return false;
    if (doc.isFilterActive()) {
        doc.ui().notify(addingRefusedText());
        return false;
    }
    std::array<QString, kFieldCount> fields = entries.fields(i);
    const QString& name = fields[FieldName];
    if (!passesDuplicateTest(doc, name, Buttons::YesNoCancel, names))
        return false;
    fields[FieldDateEntered] = today;
    fields[FieldImageFile] = storedPath(doc, fields[FieldImageFile]);
    if (names)
        names->insert(name);
    appendNewRecord(change, std::move(fields), fromXmp);
    return true;
}

} // namespace

QString duplicateQuestion(const QString& name)
{
    return QStringLiteral("Изображение \"") + name +
           QStringLiteral("\" уже присутствует среди выбранных.\nВсе равно добавить изображение?");
}

bool OnAddSelected(CLumarexDoc& doc, qsizetype current)
{
    if (doc.preliminarySet().isEmpty()) {
        doc.ui().notify(QStringLiteral("Нет изображений для добавления!"));
        return false;
    }
    FinalSetChange change(doc,
                          FinalSetChange::DeferredUndo{QStringLiteral("добавление изображения")});
    if (!addFromPreliminary(doc, change, current, nullptr, todayText(doc))) {
        change.abandon();
        return false;
    }
    change.finish();
    return true;
}

bool OnAddAll(CLumarexDoc& doc, const XmpReader& xmp)
{
    IUserInterface& ui = doc.ui();
    const CRecordTable& entries = doc.preliminarySet();
    if (entries.isEmpty()) {
        ui.notify(QStringLiteral("Нет изображений для добавления!"));
        return false;
    }
    if (doc.isFilterActive()) {
        ui.notify(addingRefusedText());
        return false;
    }
    std::optional<QList<XmpFieldValues>> fromXmp;
    if (xmp && addingReadsXmp(doc.context().store)) {
        fromXmp = preliminaryXmp(doc, xmp);
        if (!fromXmp)
            return false;
    }
    struct AddingFlag
    {
        CLumarexDoc& doc;
        ~AddingFlag() { doc.setAddingInProgress(false); }
    };
    WaitCursor wait(ui);
    doc.setAddingInProgress(true);
    AddingFlag flag{doc};
    doc.setStopAddingRequested(false);
    FinalSetChange change(doc,
                          FinalSetChange::DeferredUndo{QStringLiteral("добавление изображений")});
    const QStringList& existing = doc.finalSet().column(FieldName);
    QSet<QString> names(existing.cbegin(), existing.cend());
    const QString today = todayText(doc);
    qsizetype processed = 0;
    bool added = false;
    // Every entry is added, also beyond 30000: the record tables hold them and nothing the
    // user chose is dropped; the message below tells that only the first 30000 are shown.
    for (qsizetype i = 0; i < entries.recordCount(); ++i) {
        if (doc.isStopAddingRequested())
            break;
        ++processed;
        added = addFromPreliminary(doc, change, i, &names, today,
                                   fromXmp ? &fromXmp->at(i) : nullptr) ||
                added;
    }
    if (processed <= 1)
        change.withoutUndoPoint();
    if (doc.finalSet().recordCount() > kRecordLimit)
        ui.notify(setops_detail::finalLimitText());
    change.finish();
    return added;
}

bool AddDroppedImage(CLumarexDoc& doc, const DragRecord& drag)
{
    if (!drag.inUse())
        return false;
    if (doc.isFilterActive()) {
        doc.ui().notify(addingRefusedText());
        return false;
    }
    std::array<QString, kFieldCount> fields = drag.fields();
    if (!passesDuplicateTest(doc, fields[FieldName], Buttons::YesNo))
        return false;
    FinalSetChange change(doc, QStringLiteral("добавление изображения"));
    fields[FieldImageFile] = storedPath(doc, fields[FieldImageFile]);
    appendNewRecord(change, std::move(fields));
    change.finish();
    return true;
}

bool ImportImage(CLumarexDoc& doc)
{
    if (doc.isFilterActive()) {
        doc.ui().notify(addingRefusedText());
        return false;
    }
    ImportImageRequest request;
    if (!doc.ui().runDialog(request) || request.path.isEmpty())
        return false;
    const QFileInfo file(request.path);
    const QString name = file.fileName();
    if (!passesDuplicateTest(doc, name, Buttons::YesNo))
        return false;
    FinalSetChange change(doc, QStringLiteral("импорт изображения"));
    std::array<QString, kFieldCount> fields;
    fields[FieldName] = name;
    fields[FieldDateEntered] = todayText(doc);
    fields[FieldImageFile] = storedPath(doc, file.absoluteFilePath());
    appendNewRecord(change, std::move(fields));
    change.finish();
    return true;
}

} // namespace lmx
