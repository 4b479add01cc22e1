#include "imaging/DuplicatesCommand.h"

#include "document/CLumarexDoc.h"
#include "document/FinalSetChange.h"
#include "imaging/DuplicateSearch.h"
#include "platform/ImagePath.h"
#include "setops/SearchProgressRequest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lmx {

namespace {

QString fileKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The files still shown by a record of the set after the removal: never moved to the trash.
QSet<QString> filesInUse(const CLumarexDoc& doc, DuplicateSource source)
{
    QSet<QString> used;
    const bool final = source == DuplicateSource::Final;
    const CRecordTable& set = final ? doc.catalogue() : doc.preliminarySet();
    for (const QString& stored : set.column(FieldImageFile))
        if (!stored.isEmpty())
            used.insert(fileKey(final ? resolveImagePath(stored, doc.pathName()) : stored));
    return used;
}

void removeRecords(CLumarexDoc& doc, DuplicateSource source, const QList<qsizetype>& descending)
{
    if (source == DuplicateSource::Final) {
        FinalSetChange change(doc, duplicates_text::undoName());
        for (qsizetype record : descending)
            change.removeRecord(record);
        return;
    }
    // The preliminary set keeps no undo: it is the listing of a folder, made again at will.
    for (qsizetype record : descending)
        doc.preliminarySet().removeRecord(record);
    doc.ui().requestRedraw(doc.finalSet().isEmpty() ? Redraw::AllViews : Redraw::PreliminaryPane);
    doc.UpdateStatusText();
}

// Qt 6.4 moves a file into "files" and "info" of the current directory, and reports it
// trashed, while the user's data folder has no Trash yet: the desktop's trash comes first.
bool makeHomeTrash()
{
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash"_s;
    const bool existed = QFileInfo(trash).isDir();
    if (!QDir().mkpath(trash + u"/files"_s) || !QDir().mkpath(trash + u"/info"_s))
        return false;
    if (!existed)
        QFile::setPermissions(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

// Moves the files to the trash after the user agreed to their count; the number moved.
// `notMoved` names are left out as other names of files that stay in the set.
qsizetype moveToTrash(IUserInterface& ui, const QStringList& files, qsizetype notMoved)
{
    const QString left = notMoved > 0 ? duplicates_text::sameFileStays(notMoved) : QString();
    if (files.isEmpty()) {
        if (notMoved > 0)
            ui.notify(left, MessageIcon::Information);
        return 0;
    }
    if (ui.ask(notMoved > 0 ? duplicates_text::trashQuestion(files.size()) + u"\n\n"_s + left
                            : duplicates_text::trashQuestion(files.size()),
               Buttons::YesNoDefaultNo, MessageIcon::Question) != Answer::Yes)
        return 0;
    QStringList failed;
    {
        const WaitCursor wait(ui);
        const bool trashReady = makeHomeTrash();
        for (const QString& path : files) {
            QFile file(path);
            if (!trashReady || !file.moveToTrash())
                failed.append(QDir::toNativeSeparators(path));
        }
    }
    if (!failed.isEmpty())
        ui.notify(duplicates_text::trashFailed() + u'\n' + failed.join(u'\n'));
    return files.size() - failed.size();
}

} // namespace

bool FindDuplicates(CLumarexDoc& doc, DuplicateSource source)
{
    IUserInterface& ui = doc.ui();
    const CRecordTable& set =
        source == DuplicateSource::Final ? doc.finalSet() : doc.preliminarySet();
    DuplicateSearchInput input;
    input.names = set.column(FieldName);
    input.stored = set.column(FieldImageFile);
    input.resolve = source == DuplicateSource::Final;
    input.setFile = doc.pathName();
    const qsizetype records = set.recordCount();

    const Answer mode =
        ui.ask(duplicates_text::modeQuestion(), Buttons::YesNoCancel, MessageIcon::Question);
    if (mode == Answer::Cancel)
        return false;
    input.near = mode == Answer::Yes;

    SearchProgressRequest progress;
    progress.title = duplicates_text::title();
    progress.label = duplicates_text::searching(records);
    std::optional<QList<QList<DuplicatesRequest::Entry>>> found;
    progress.run = [&](const SearchProgressRequest::Seen& seen) {
        found = searchDuplicates(input, [&seen, records](qsizetype done, qsizetype total) {
            // The search counts files, the set records: shown on the scale of the records.
            return seen(total > 0 ? done * records / total : 0);
        });
    };
    // A cancelled search changes nothing and asks nothing more.
    if (!ui.runDialog(progress) || !found)
        return false;
    if (found->isEmpty()) {
        ui.notify(duplicates_text::noneFound(), MessageIcon::Information);
        return false;
    }

    DuplicatesRequest choice;
    choice.title = duplicates_text::title();
    choice.groups = std::move(*found);
    if (!ui.runDialog(choice))
        return false;

    QList<qsizetype> marked;
    QSet<qsizetype> seenRecords;
    QStringList markedFiles;
    QSet<QString> seenFiles;
    // Marked names of a file that another entry keeps in the set: trashed, they free nothing.
    QSet<QString> namesOfKeptFiles;
    for (const QList<DuplicatesRequest::Entry>& group : std::as_const(choice.groups)) {
        QSet<int> kept;
        for (const DuplicatesRequest::Entry& e : group)
            if (!e.marked && e.file >= 0)
                kept.insert(e.file);
        for (const DuplicatesRequest::Entry& e : group) {
            if (!e.marked || e.record < 0 || e.record >= records || seenRecords.contains(e.record))
                continue;
            seenRecords.insert(e.record);
            marked.append(e.record);
            if (kept.contains(e.file))
                namesOfKeptFiles.insert(e.path);
            else if (!seenFiles.contains(e.path)) {
                seenFiles.insert(e.path);
                markedFiles.append(e.path);
            }
        }
    }
    if (marked.isEmpty())
        return false;
    std::sort(marked.begin(), marked.end(), std::greater<>());
    removeRecords(doc, source, marked);

    qsizetype trashed = 0;
    if (choice.moveToTrash) {
        const QSet<QString> used = filesInUse(doc, source);
        QStringList files;
        for (const QString& path : std::as_const(markedFiles))
            if (!used.contains(fileKey(path)))
                files.append(path);
        qsizetype notMoved = 0;
        for (const QString& path : std::as_const(namesOfKeptFiles))
            if (!used.contains(fileKey(path)))
                ++notMoved;
        trashed = moveToTrash(ui, files, notMoved);
    }
    ui.showOutcome(trashed > 0 ? duplicates_text::removedAndTrashed(marked.size(), trashed)
                               : duplicates_text::removed(marked.size()));
    return true;
}

} // namespace lmx
