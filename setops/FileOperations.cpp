#include "setops/FileOperations.h"

#include "document/CLumarexDoc.h"
#include "document/FinalSetChange.h"
#include "platform/DesktopShell.h"
#include "platform/FileByPath.h"
#include "platform/FileNameBytes.h"
#include "platform/ImagePath.h"
#include "platform/UserInterface.h"
#include "setops/ChooseDirectoryRequest.h"
#include "setops/ErrorListRequest.h"
#include "setops/ProgressRequest.h"
#include "setops/RenameRequest.h"
#include "setops/SetOpsSupport.h"
#include "setops/XmpSidecarPath.h"

#include <QFileInfo>

namespace lmx {

// The later of the last slash and the last backslash ends the directory, so mixed separators work.
// "C:\pics\a.tar.gz" gives "C:\pics\", "a.tar" and ".gz"; without a separator the index is -1 and
// the directory comes out empty.
ImagePathParts splitImagePath(const QString& stored)
{
    ImagePathParts parts;
    const qsizetype slash = std::max(stored.lastIndexOf(u'/'), stored.lastIndexOf(u'\\'));
    parts.directory = stored.left(slash + 1);
    const QString file = stored.mid(slash + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    if (dot > 0) {
        parts.name = file.left(dot);
        parts.extension = file.mid(dot);
    } else {
        parts.name = file;
    }
    return parts;
}

namespace {

const CRecordTable& setOf(const CLumarexDoc& doc, PaneSet pane)
{
    return pane == PaneSet::Final ? doc.finalSet() : doc.preliminarySet();
}

// The set must not be empty: with no records the upper bound would be -1, below the lower one, so
// callers test isEmpty() first. With 5 records an index of 7 gives 4, and -1 gives 0.
qsizetype clampedIndex(const CRecordTable& set, qsizetype current)
{
    return std::clamp<qsizetype>(current, 0, set.recordCount() - 1);
}

// The copy takes the record's name; a name that shows the file's own name not in UTF-8 means
// that very name, byte for byte.
QString copiedFileName(const QString& name, const QString& stored)
{
    const ImagePathParts parts = splitImagePath(stored);
    const QString own = parts.name + parts.extension;
    return editedFileName(own, name);
}

} // namespace

void OpenWithAssociatedProgram(CLumarexDoc& doc, PaneSet pane, qsizetype current,
                               IDesktopShell& shell)
{
    const CRecordTable& set = setOf(doc, pane);
    if (set.isEmpty()) {
        doc.ui().notify(fileops_text::nothingToOpen());
        return;
    }
    const QString path =
        resolveImagePath(set.field(FieldImageFile, clampedIndex(set, current)), doc.pathName());
    if (!shell.openWithAssociatedProgram(path))
        doc.ui().notify(fileops_text::cannotOpen());
}

RenameOutcome RenameOrCopyFile(CLumarexDoc& doc, PaneSet pane, qsizetype current)
{
    RenameOutcome outcome;
    const CRecordTable& set = setOf(doc, pane);
    if (set.isEmpty()) {
        doc.ui().notify(fileops_text::emptySet());
        return outcome;
    }
    const qsizetype i = clampedIndex(set, current);
    const QString stored = set.field(FieldImageFile, i);
    const ImagePathParts parts = splitImagePath(stored);
    RenameRequest request;
    request.from = set.field(FieldName, i);
    request.newName = displayedFileName(parts.name);
    request.extension = displayedFileName(parts.extension);
    if (!doc.ui().runDialog(request))
        return outcome;

    // A name that is not UTF-8 is proposed as shown. Accepted unchanged, a cp1251 reading
    // becomes the file's UTF-8 name; escapes (no reading) keep the file's own bytes.
    const bool keepsOwnName = carriesRawBytes(parts.name) &&
                              request.newName == displayedFileName(parts.name) &&
                              !readsAsCp1251(parts.name);
    const QString newName = keepsOwnName ? parts.name : request.newName;
    const QString newStored = parts.directory + newName + parts.extension;
    const QString newFileName = newName + parts.extension;
    const QString newImageName = displayedFileName(newFileName);
    const QString oldFile = resolveImagePath(stored, doc.pathName());
    // Beside the old file, wherever the stored path was found.
    const QString newFile = QFileInfo(oldFile).absolutePath() + u'/' + newFileName;
    if (request.makeCopy) {
        if (!copyFileNoReplace(oldFile, newFile)) {
            doc.ui().notify(fileops_text::copyFailed());
            return outcome;
        }
    } else {
        const bool renamesBytes = carriesRawBytes(parts.name) && !keepsOwnName;
        if (newImageName == set.field(FieldName, i) && !renamesBytes)
            return outcome;
        // The proposal kept for an image whose name was edited: the file stays, the name
        // follows it (moving a file onto itself is no failure).
        const bool sameFile =
            QFileInfo(oldFile).absoluteFilePath() == QFileInfo(newFile).absoluteFilePath();
        if (!sameFile && !renameFileNoReplace(oldFile, newFile)) {
            doc.ui().notify(fileops_text::renameFailed());
            return outcome;
        }
    }

    // The sidecar goes with its picture; a picture that moved without it is still renamed.
    const bool sameFile =
        QFileInfo(oldFile).absoluteFilePath() == QFileInfo(newFile).absoluteFilePath();
    if (!sameFile && !carryXmpSidecar(oldFile, newFile,
                                      request.makeCopy ? SidecarCarry::Copy : SidecarCarry::Move))
        doc.ui().notify(fileops_text::sidecarNotCarried(xmpSidecarCandidates(newFile).first()));
    outcome = {true, oldFile, newFile};
    if (pane == PaneSet::Final) {
        // No undo point, and an earlier one stays as it was. Under a filter the whole
        // catalogue learns the new file too.
        FinalSetChange change(doc, FinalSetChange::WithoutUndo{});
        change.setField(FieldImageFile, i, newStored);
        change.setField(FieldName, i, newImageName);
    } else {
        CRecordTable& entries = doc.preliminarySet();
        entries.setField(FieldImageFile, i, newStored);
        entries.setField(FieldName, i, newImageName);
        setops_detail::requestPreliminaryRedraw(doc);
    }
    return outcome;
}

void CopyFilesToDirectory(CLumarexDoc& doc)
{
    const CRecordTable& set = doc.finalSet();
    if (set.isEmpty()) {
        doc.ui().notify(fileops_text::nothingToCopy());
        return;
    }
    if (set.recordCount() > kRecordLimit) {
        doc.ui().notify(fileops_text::tooManyToCopy());
        return;
    }
    ChooseDirectoryRequest choice;
    choice.title = fileops_text::chooseTargetTitle();
    if (!doc.ui().runDialog(choice) || choice.directory.isEmpty())
        return;
    QString target = choice.directory;
    if (!target.endsWith(u'/'))
        target += u'/';

    // The steps may run on another thread: they get copies, never the document.
    struct Job
    {
        QString source;
        QString stored;
        QString target;
    };
    QList<Job> jobs;
    jobs.reserve(set.recordCount());
    for (qsizetype i = 0; i < set.recordCount(); ++i) {
        const QString& stored = set.field(FieldImageFile, i);
        jobs.append({resolveImagePath(stored, doc.pathName()), stored,
                     target + copiedFileName(set.field(FieldName, i), stored)});
    }
    QList<bool> failed(jobs.size(), false);
    QList<bool> sidecarFailed(jobs.size(), false);

    ProgressRequest progress;
    progress.title = QStringLiteral("Копирование файлов");
    progress.label = QStringLiteral("Копирование изображений в %1").arg(target);
    progress.total = jobs.size();
    progress.step = [&jobs, &failed, &sidecarFailed](qsizetype i) {
        failed[i] = !copyFileNoReplace(jobs.at(i).source, jobs.at(i).target);
        sidecarFailed[i] = !failed.at(i) && !carryXmpSidecar(jobs.at(i).source, jobs.at(i).target,
                                                             SidecarCarry::Copy);
    };
    doc.ui().runDialog(progress);

    ErrorListRequest errors;
    const qsizetype tried = std::min(progress.done, jobs.size());
    for (qsizetype i = 0; i < tried; ++i) {
        if (failed.at(i))
            errors.paths.append(jobs.at(i).stored);
        else if (sidecarFailed.at(i))
            errors.paths.append(existingXmpSidecar(jobs.at(i).source).value_or(jobs.at(i).stored));
    }
    if (!errors.paths.isEmpty())
        doc.ui().runDialog(errors);
}

} // namespace lmx
