#include "document/EditingCommands.h"
#include "document/ProgramContext.h"
#include "platform/ProfileStore.h"

#include "document/AdditionalSettingsRequest.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "document/EditAllRequest.h"
#include "document/EditSelRequest.h"
#include "document/FieldSettingsRequest.h"
#include "document/FinalSetChange.h"
#include "document/ViewSettingsRequest.h"
#include "platform/FileNameBytes.h"

#include "platform/InvalidArgument.h"
#include <algorithm>

#include <QDir>

#include <array>

namespace lmx {
namespace {

// The Russian text says that there are no images to modify.
QString nothingToEditText()
{
    return QStringLiteral("Нет изображений для модификации.");
}

QStringList fieldNames(const CLumarexDoc& doc)
{
    QStringList names;
    for (int f = 0; f < kFieldCount; ++f)
        names.append(doc.settings().fieldName(f));
    return names;
}

// Serialize writes the settings into the set file, so a change to them has to mark the document
// modified even if no record changed.
void settingsChanged(CLumarexDoc& doc)
{
    doc.ui().requestRedraw(Redraw::AllViews);
    doc.SetModifiedFlag(true);
}

// The dialog edits a file name that is not UTF-8 as shown (decoded); the stored bytes stay
// wherever the text shown is left as it was.
void showImageFilesAsShown(EditAllRequest& request)
{
    const QStringList& stored = request.records.column(FieldImageFile);
    if (std::none_of(stored.cbegin(), stored.cend(),
                     [](const QString& path) { return carriesRawBytes(path); }))
        return;
    request.storedImageFiles = stored;
    QStringList shown;
    shown.reserve(stored.size());
    for (const QString& path : stored)
        shown.append(displayedFileName(path));
    request.records.column(FieldImageFile) = std::move(shown);
}

void keepImageFilesLeftAsShown(EditAllRequest& request)
{
    QStringList& edited = request.records.column(FieldImageFile);
    for (qsizetype i = 0; i < request.storedImageFiles.size() && i < edited.size(); ++i)
        edited[i] = editedFileName(request.storedImageFiles.at(i), edited.at(i));
}

} // namespace

bool OnEditSelected(CLumarexDoc& doc, qsizetype index)
{
    const CRecordTable& set = doc.finalSet();
    if (set.isEmpty()) {
        doc.ui().notify(nothingToEditText());
        return false;
    }
    if (index < 0 || index >= set.recordCount())
        throw InvalidArgument();
    EditSelRequest request;
    request.fields = set.fields(index);
    request.indexKey = set.indexKey(index);
    request.fieldNames = fieldNames(doc);
    request.pathMode = doc.settings().get(IntSetting::giDop1);
    request.prefix = doc.settings().get(StrSetting::gsDop2);
    request.setFilePath = doc.pathName();
    // A file name that is not UTF-8 is edited as shown; left as shown, it keeps its bytes.
    const QString stored = request.fields[FieldImageFile];
    const QString shown = displayedFileName(stored);
    if (shown != stored) {
        request.storedImageFile = stored;
        request.fields[FieldImageFile] = shown;
    }
    if (!doc.ui().runDialog(request))
        return false;
    request.fields[FieldImageFile] = editedFileName(stored, request.fields[FieldImageFile]);

    WaitCursor wait(doc.ui());
    // Also without a change: OK always records the undo point and marks the set modified.
    FinalSetChange change(doc, QStringLiteral("изменение данных изображения"));
    for (int f = 0; f < kFieldCount; ++f)
        change.set().setField(f, index, request.fields[f]);
    change.recordEdited(index);
    change.finish();
    return true;
}

bool OnEditAll(CLumarexDoc& doc)
{
    const CRecordTable& set = doc.finalSet();
    if (set.isEmpty()) {
        doc.ui().notify(nothingToEditText());
        return false;
    }
    EditAllRequest request;
    {
        WaitCursor wait(doc.ui());
        // Whole columns: shared until the dialog writes into one, so the copy costs one
        // column of empty keys rather than a string per field.
        for (int c = 0; c < kFieldCount; ++c)
            request.records.column(c) = set.column(c);
        request.records.column(kIndexKeyColumn) = QStringList(set.recordCount(), QString());
        request.fieldNames = fieldNames(doc);
        request.setFilePath = doc.pathName();
        showImageFilesAsShown(request);
    }
    if (!doc.ui().runDialog(request))
        return false;
    const qsizetype n = set.recordCount();
    if (request.records.recordCount() != n)
        throw InvalidArgument();
    keepImageFilesLeftAsShown(request);

    WaitCursor wait(doc.ui());
    FinalSetChange change(doc, QStringLiteral("изменение данных изображений"));
    for (int c = 0; c < kFieldCount; ++c)
        change.set().column(c) = request.records.column(c);
    if (doc.isFilterActive()) {
        for (qsizetype i = 0; i < n; ++i)
            change.recordEdited(i);
    }
    change.finish();
    return true;
}

bool OnViewSettings(CLumarexDoc& doc)
{
    SetSettings& s = doc.settings();
    ViewSettingsRequest request;
    // Relies on eleven settings being consecutive in IntSetting from giView1: i = 10 reads giView1
    // + 10. The loop after the dialog must use the same mapping.
    for (int i = 0; i < 11; ++i)
        request.view[i] = s.get(static_cast<IntSetting>(int(IntSetting::giView1) + i));
    for (int f = 0; f < kFieldCount; ++f)
        request.viewField[f] = s.get(viewField(f));
    request.fieldNames = fieldNames(doc);
    if (!doc.ui().runDialog(request))
        return false;
    for (int i = 0; i < 11; ++i)
        s.set(static_cast<IntSetting>(int(IntSetting::giView1) + i), request.view[i]);
    for (int f = 0; f < kFieldCount; ++f)
        s.set(viewField(f), request.viewField[f]);
    settingsChanged(doc);
    return true;
}

bool OnFieldSettings(CLumarexDoc& doc)
{
    SetSettings& s = doc.settings();
    FieldSettingsRequest request;
    for (int f = 0; f < kFieldCount; ++f) {
        request.names[f] = s.fieldName(f);
        request.showName[f] = s.get(selView(f));
    }
    const XmpFieldMapping mapping = XmpFieldMapping::load(doc.context().store);
    for (int f = 0; f < kXmpMappableFields; ++f)
        request.xmp[f] = mapping.property(f);
    if (!doc.ui().runDialog(request))
        return false;
    for (int f = 0; f < kFieldCount; ++f) {
        s.set(selName(f), request.names[f]);
        s.set(selView(f), request.showName[f]);
    }
    XmpFieldMapping chosen = XmpFieldMapping::none();
    for (int f = 0; f < kXmpMappableFields; ++f)
        chosen.assign(f, request.xmp[f]);
    if (!(chosen == mapping))
        chosen.save(doc.context().store);
    settingsChanged(doc);
    return true;
}

QString storedPathPrefix(int pathMode, const QString& typed)
{
    if (pathMode != 1)
        return typed;
    QString prefix = typed.trimmed();
    // A slash ends a directory as well on this system; only a backslash is added.
    if (!prefix.isEmpty() && !prefix.endsWith(u'\\') && !prefix.endsWith(u'/'))
        prefix.append(u'\\');
    return prefix;
}

bool OnAdditionalSettings(CLumarexDoc& doc)
{
    SetSettings& s = doc.settings();
    AdditionalSettingsRequest request;
    request.pathMode = s.get(IntSetting::giDop1);
    request.prefix = s.get(StrSetting::gsDop2);
    request.extension = s.get(StrSetting::gsDop1);
    request.currentDirectory = QDir::currentPath();
    request.thumbnailsAhead = doc.context().store.readInt(QStringLiteral("giDop2"), 1) != 0;
    request.modernFormats = doc.context().store.readInt(QStringLiteral("giDop3"), 0) != 0;
    request.fieldsFromXmp = addingReadsXmp(doc.context().store);
    const QString directoryBefore = request.currentDirectory;
    const bool ok = doc.ui().runDialog(request);
    if (!ok) {
        // A folder chosen before Cancel stays the current directory: relative paths resolve
        // differently now.
        if (QDir::currentPath() != directoryBefore)
            doc.ui().requestRedraw(Redraw::AllViews);
        return false;
    }
    s.set(IntSetting::giDop1, request.pathMode);
    s.set(StrSetting::gsDop2, storedPathPrefix(request.pathMode, request.prefix));
    s.set(StrSetting::gsDop1, request.extension.trimmed());
    // The program's own setting: the registry at once, not the set.
    doc.context().store.writeInt(QStringLiteral("giDop2"), request.thumbnailsAhead ? 1 : 0);
    doc.context().store.writeInt(QStringLiteral("giDop3"), request.modernFormats ? 1 : 0);
    doc.context().store.writeInt(kAddingReadsXmpValue, request.fieldsFromXmp ? 1 : 0);
    settingsChanged(doc);
    return true;
}

std::span<const CommandEntry<CLumarexDoc>> settingsDialogCommands()
{
    using E = CommandEntry<CLumarexDoc>;
    // Static storage keeps the returned span valid after the function ends. The handlers drop the
    // bool results, so their caller can't tell a cancelled dialog from an accepted one.
    static constexpr std::array table{
        E{cmd::ViewSettings, [](CLumarexDoc& doc, int) { OnViewSettings(doc); }, nullptr,
          "CLumarexDoc::OnViewSettings"},
        E{cmd::FieldSettings, [](CLumarexDoc& doc, int) { OnFieldSettings(doc); }, nullptr,
          "CLumarexDoc::OnFieldSettings"},
        E{cmd::AdditionalSettings, [](CLumarexDoc& doc, int) { OnAdditionalSettings(doc); },
          nullptr, "CLumarexDoc::OnAdditionalSettings"},
    };
    return table;
}

} // namespace lmx
