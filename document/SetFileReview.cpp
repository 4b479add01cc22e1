#include "document/SetFileReview.h"

#include "document/CLumarexDoc.h"
#include "document/SetFileChangedRequest.h"
#include "document/SetFileMessages.h"
#include "platform/UserInterface.h"

namespace lmx {
namespace {

QString reloadQuestion(const QString& path, const QDateTime& modified)
{
    return QStringLiteral("Файл набора %1 изменён на диске (%2) другой программой или на другом "
                          "компьютере.\n\nВ окне нет несохранённых изменений. Загрузить набор "
                          "из файла заново?")
        .arg(path, fileChangeTimeText(modified));
}

QString changedWhileEditedNotice()
{
    return QStringLiteral("Файл набора изменён на диске: при сохранении будет вопрос");
}

QString changedKeptNotice()
{
    return QStringLiteral("Файл набора изменён на диске: в окне прежняя версия");
}

QString missingNotice()
{
    return QStringLiteral("Файла набора нет на диске: сохранение создаст его заново");
}

// The question's answer, with no other look at the file while it is open.
template <class Ask> auto asking(CLumarexDoc& doc, Ask ask)
{
    doc.setFileWatch().asking = true;
    const auto answer = ask();
    doc.setFileWatch().asking = false;
    return answer;
}

} // namespace

SaveOver ConfirmSaveOver(CLumarexDoc& doc, const QString& path)
{
    if (!isSameFile(path, doc.pathName()) || doc.setFileState() != SetFileState::Changed)
        return SaveOver::Save;
    SetFileChangedRequest request;
    request.path = path;
    request.modified = FileVersion::ofPath(path).modified();
    if (!asking(doc, [&] { return doc.ui().runDialog(request); }))
        return SaveOver::Cancel;
    return request.choice == SetFileChangedRequest::Choice::SaveAnyway ? SaveOver::SaveAnyway
                                                                       : SaveOver::SaveAs;
}

void ReviewSetFileOnDisk(CLumarexDoc& doc)
{
    SetFileWatch& watch = doc.setFileWatch();
    if (watch.asking)
        return;
    const SetFileState state = doc.setFileState();
    if (state == SetFileState::NotSaved || state == SetFileState::Current) {
        watch.reported.reset();
        doc.setFileNotice({});
        return;
    }
    const FileVersion onDisk = FileVersion::ofPath(doc.pathName());
    if (watch.reported && watch.reported->sameStamp(onDisk))
        return;
    watch.reported = onDisk;
    if (state == SetFileState::Missing) {
        doc.setFileNotice(missingNotice());
        return;
    }
    if (doc.IsModified()) {
        doc.setFileNotice(changedWhileEditedNotice());
        return;
    }
    const Answer answer = asking(doc, [&] {
        return doc.ui().ask(reloadQuestion(doc.pathName(), onDisk.modified()), Buttons::YesNo,
                            MessageIcon::Question);
    });
    if (answer == Answer::Yes && doc.ReloadFromDisk())
        return;
    doc.setFileNotice(changedKeptNotice());
}

QString setFileStateText(CLumarexDoc& doc)
{
    switch (doc.setFileState()) {
    case SetFileState::NotSaved:
        return {};
    case SetFileState::Current:
        return doc.IsModified() ? QStringLiteral("Та же версия, что открыта в окне; в окне есть "
                                                 "несохранённые изменения")
                                : QStringLiteral("Та же версия, что в окне");
    case SetFileState::Changed:
        return QStringLiteral("Изменён на диске (%1) другой программой: в окне прежняя версия")
            .arg(fileChangeTimeText(FileVersion::ofPath(doc.pathName()).modified()));
    case SetFileState::Missing:
        return QStringLiteral("Файла нет на диске");
    }
    return {};
}

} // namespace lmx
