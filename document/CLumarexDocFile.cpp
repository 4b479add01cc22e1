// The set file side of CLumarexDoc: the item sequence, reading and safe saving.
#include "document/CLumarexDoc.h"

#include "document/SetFileArchive.h"
#include "document/SetFileMessages.h"
#include "platform/AtomicFile.h"
#include "platform/FileNameBytes.h"
#include "platform/InputBudgets.h"
#include "platform/RegularFile.h"
#include "platform/UserInterface.h"

#include <QLocale>
#include <QSet>

namespace lmx {
namespace {

// Records added together hold one copy of a value they have in common (the date entered, a
// field filled for all); once loaded they share it again instead of one copy per record.
// A column whose values are all different has nothing to share: it is left after a while.
void shareEqualValues(QStringList& column)
{
    constexpr qsizetype kProbe = 1024;
    QSet<QString> seen;
    qsizetype looked = 0, shared = 0;
    // Read through at(): a column shared with others detaches only when a value is replaced.
    for (qsizetype i = 0; i < column.size(); ++i) {
        const QString& value = column.at(i);
        if (value.isEmpty())
            continue;
        if (++looked == kProbe && shared < kProbe / 16)
            return;
        const auto it = seen.constFind(value);
        if (it == seen.cend()) {
            seen.insert(value);
        } else {
            column[i] = *it;
            ++shared;
        }
    }
}

} // namespace

QString unexpectedFileFormatMessage()
{
    return QStringLiteral("Unexpected file format.");
}

QString fileChangeTimeText(const QDateTime& modified)
{
    const QLocale locale = QLocale::system();
    return locale.toString(modified.date(), QLocale::ShortFormat) + u' ' +
           modified.time().toString(QStringLiteral("HH:mm:ss"));
}

QString saveRefusedMessage(const QString& path, const QDateTime& modified)
{
    return QStringLiteral("Файл набора %1 изменён на диске (%2) после того, как набор был "
                          "прочитан или сохранён.\nНабор не сохранён, чтобы не заменить "
                          "чужие изменения.")
        .arg(path, fileChangeTimeText(modified));
}

void CLumarexDoc::Serialize(SetFileArchive& ar)
{
    using I = IntSetting;
    using S = StrSetting;
    SetSettings& s = m_settings;
    auto integer = [&](I id) {
        std::int32_t v = s.get(id);
        ar.item(v);
        if (ar.isLoading())
            s.set(id, v);
    };
    auto integers = [&](I first, int count) {
        for (int k = 0; k < count; ++k)
            integer(static_cast<I>(int(first) + k));
    };
    auto string = [&](S id) {
        QString v = s.get(id);
        ar.item(v);
        if (ar.isLoading())
            s.set(id, v);
    };

    integers(I::giView1, 5); // side, crop top, left, right, bottom
    integer(I::giView8);
    integer(I::giView6);
    integer(I::giView7);
    integer(I::giView11);
    integer(I::giView9);
    for (int f = 0; f < kFieldCount; ++f)
        string(selName(f));
    integers(I::giSelView1, kFieldCount);
    integers(I::giViewField1, kFieldCount);
    integer(I::giView10);
    integers(I::giPrintField1, kFieldCount);
    integers(I::giPrint1, 4);
    integers(I::giPrAdv11, 4);
    integer(I::giPrint8);
    integer(I::giPrint5);
    integer(I::giPrint6);
    integer(I::giPrint7);
    integers(I::giPrAdv1, 4);
    string(S::gsPrAdv1);
    string(S::gsPrAdv2);
    integers(I::giPrAdv5, 6);
    string(S::gsDop1);
    integer(I::giDop1);
    for (int& r : m_reserved) {
        std::int32_t v = r;
        ar.item(v);
        r = v;
    }
    string(S::gsDop2);
    ar.item(m_comment);

    std::array<QStringList, kFieldCount> columns;
    if (ar.isStoring()) {
        const CRecordTable& records = catalogue();
        QList<const QStringList*> stored;
        for (int f = 0; f < kFieldCount; ++f)
            stored.append(&records.column(f));
        ar.columns(columns, stored);
        return;
    }
    ar.columns(columns, {});
    if (ar.failed())
        return;
    // A file whose columns differ in length is never written by the program: column 1 gives
    // the record count, shorter columns are padded with empty values, longer ones cut.
    const qsizetype count = columns[0].size();
    m_finalSet.clear();
    for (int f = 0; f < kFieldCount; ++f) {
        QStringList& column = columns[f];
        if (column.size() > count)
            column.resize(count);
        while (column.size() < count)
            column.append(QString());
        shareEqualValues(column);
        m_finalSet.column(f) = std::move(column);
    }
    m_finalSet.column(kIndexKeyColumn) = QStringList(count, QString());
    m_finalSet.shareNullColumns();
    Reindex();
}

bool CLumarexDoc::OnOpenDocument(const QString& path)
{
    const RegularFileRead file = readRegularFile(path, budget::kMaxSetFileBytes);
    switch (file.status) {
    case RegularFileRead::Status::Ok:
        break;
    case RegularFileRead::Status::Missing:
        m_ui.notify(QStringLiteral("%1\nCannot find this file.\nPlease verify that the correct "
                                   "path and file name are given.")
                        .arg(displayedFileName(path)));
        return false;
    case RegularFileRead::Status::NotRegular:
    case RegularFileRead::Status::TooLarge:
        m_ui.notify(file.error);
        return false;
    case RegularFileRead::Status::Failed:
        m_ui.notify(QStringLiteral("Failed to open document."));
        return false;
    }
    const QByteArray& bytes = file.bytes;
    if (!bytes.isEmpty()) {
        SetFileArchive ar = SetFileArchive::forLoading(bytes);
        Serialize(ar);
        if (ar.failed()) {
            m_ui.notify(unexpectedFileFormatMessage());
            return false;
        }
    }
    // The version opened before the read: a file rewritten while it was read is not taken for it.
    FileVersion version = file.version;
    version.setContents(bytes);
    setPathName(path);
    recordFileVersion(version);
    SetModifiedFlag(false);
    return true;
}

bool CLumarexDoc::OnSaveDocument(const QString& path, ExternalChange onChange)
{
    if (onChange == ExternalChange::Refuse && isSameFile(path, m_pathName) &&
        setFileState() == SetFileState::Changed) {
        m_ui.notify(saveRefusedMessage(path, FileVersion::ofPath(path).modified()));
        return false;
    }
    WaitCursor wait(m_ui);
    QByteArray bytes;
    SetFileArchive ar = SetFileArchive::forStoring(bytes);
    Serialize(ar);

    // Through a temporary file only: the old file stays whole until the new one is complete
    // on disk, whatever fails (a full disk included).
    AtomicFile file(path);
    if (!(file.open() && file.write(bytes) && file.commit())) {
        // Failing after its rename, the write left our bytes there all the same.
        if (file.committedVersion().exists() && isSameFile(path, m_pathName)) {
            FileVersion written = file.committedVersion();
            written.setContents(bytes);
            recordFileVersion(written);
        }
        if (file.permissionDenied())
            m_ui.notify(QStringLiteral("Access to %1 was denied.").arg(displayedFileName(path)));
        else
            m_ui.notify(QStringLiteral("Failed to save document."));
        return false;
    }
    FileVersion written = file.committedVersion();
    written.setContents(bytes);
    setPathName(path);
    recordFileVersion(written);
    SetModifiedFlag(false);
    return true;
}

bool CLumarexDoc::ReloadFromDisk()
{
    CLumarexDoc fresh(m_context, m_ui);
    if (m_pathName.isEmpty() || !fresh.OnOpenDocument(m_pathName))
        return false;
    m_settings = fresh.m_settings;
    m_reserved = fresh.m_reserved;
    m_comment = std::move(fresh.m_comment);
    m_finalSet = std::move(fresh.m_finalSet);
    m_fullSet.clear();
    m_filterActive = false;
    m_manualSortMode = false;
    m_undoA.clear();
    m_undoB.clear();
    m_undoAvailable = false;
    m_undoPrompt = defaultUndoPrompt();
    recordFileVersion(fresh.m_fileVersion);
    SetModifiedFlag(false);
    m_ui.requestRedraw(Redraw::AllViews);
    UpdateStatusText();
    return true;
}

void CLumarexDoc::recordFileVersion(const FileVersion& version)
{
    m_fileVersion = version;
    m_hasFileVersion = true;
    m_watch.reported.reset();
    setFileNotice({});
}

SetFileState CLumarexDoc::setFileState()
{
    if (!m_hasFileVersion || m_pathName.isEmpty())
        return SetFileState::NotSaved;
    if (m_fileVersion.isCurrentAt(m_pathName))
        return SetFileState::Current;
    return FileVersion::ofPath(m_pathName).exists() ? SetFileState::Changed : SetFileState::Missing;
}

void CLumarexDoc::setFileNotice(const QString& text)
{
    if (m_watch.notice == text)
        return;
    m_watch.notice = text;
    m_ui.setFileNotice(text);
}

} // namespace lmx
