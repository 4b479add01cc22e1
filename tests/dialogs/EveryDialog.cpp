#include "EveryDialog.h"

#include "access/AccessDialogRequest.h"
#include "dialogs/DialogRegistry.h"
#include "document/AdditionalSettingsRequest.h"
#include "document/EditAllRequest.h"
#include "document/EditSelRequest.h"
#include "document/FieldSettingsRequest.h"
#include "document/PrintSettingsRequest.h"
#include "document/SetFileChangedRequest.h"
#include "document/SetSettings.h"
#include "document/ViewSettingsRequest.h"
#include "imaging/DuplicatesRequest.h"
#include "printing/GalleryRequest.h"
#include "setops/ChooseDirectoryRequest.h"
#include "setops/CopyDataRequest.h"
#include "setops/CsvDialogRequest.h"
#include "setops/DelDataRequest.h"
#include "setops/ErrorListRequest.h"
#include "setops/FileOperations.h"
#include "setops/FillMetadataRequest.h"
#include "setops/FilterRequest.h"
#include "setops/FromDirRequest.h"
#include "setops/ImportImageRequest.h"
#include "setops/LeftInfoRequest.h"
#include "setops/MovedImagesConfirmRequest.h"
#include "setops/MovedImagesSearchRequest.h"
#include "setops/PasteDataRequest.h"
#include "setops/ProgressRequest.h"
#include "setops/RenameRequest.h"
#include "setops/RightInfoRequest.h"
#include "setops/SearchProgressRequest.h"
#include "setops/SortRequest.h"
#include "setops/XmpReportRequest.h"

#include <QApplication>
#include <QFile>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

namespace lmx::test {

using namespace Qt::StringLiterals;

namespace {

QStringList fieldNames()
{
    QStringList names;
    const SetSettings settings = SetSettings::builtinDefaults();
    for (int f = 0; f < kFieldCount; ++f)
        names.append(settings.fieldName(f));
    return names;
}

// Names as cameras and downloads make them: one that fits a list, one far past any list.
const QString kLongName = u"IMG_20240517_183012_HDR_Панорама_залива.jpg"_s;
const QString kOverlongName = QString(150, u'x') + u".jpg"_s;

void touch(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

EveryDialog::EveryDialog()
{
    if (!m_folder.isValid())
        qFatal("no temporary folder");
    for (const QString& name : {kLongName, kOverlongName, u"a.jpg"_s})
        touch(m_folder.filePath(name));
    const QString dir = m_folder.path();
    const QString longPath = m_folder.filePath(kLongName);
    std::shared_ptr<std::atomic<bool>> release = m_release;
    m_requests = {
        {SortRequest::name(),
         [] {
             auto r = std::make_unique<SortRequest>();
             r->fieldNames = fieldNames();
             return r;
         }},
        {FilterRequest::name(),
         [] {
             auto r = std::make_unique<FilterRequest>();
             r->fieldNames = fieldNames();
             return r;
         }},
        {CopyDataRequest::name(),
         [] {
             auto r = std::make_unique<CopyDataRequest>();
             r->fieldNames = fieldNames();
             return r;
         }},
        {DelDataRequest::name(),
         [] {
             auto r = std::make_unique<DelDataRequest>();
             r->userFieldNames = fieldNames().mid(1, 10);
             return r;
         }},
        {PasteDataRequest::name(),
         [] {
             auto r = std::make_unique<PasteDataRequest>();
             r->fieldNames = fieldNames();
             return r;
         }},
        {FillMetadataRequest::name(),
         [] {
             auto r = std::make_unique<FillMetadataRequest>();
             r->fieldNames = fieldNames().mid(0, 12);
             return r;
         }},
        {FromDirRequest::name(),
         [dir] {
             auto r = std::make_unique<FromDirRequest>();
             r->directory = dir + u'/';
             return r;
         }},
        {ImportImageRequest::name(), [] { return std::make_unique<ImportImageRequest>(); }},
        {u"CDataImport"_s,
         [] { return std::make_unique<AccessDialogRequest>(AccessDialogRequest::Kind::Import); }},
        {u"CDataExport"_s,
         [] { return std::make_unique<AccessDialogRequest>(AccessDialogRequest::Kind::Export); }},
        {EditSelRequest::name(),
         [longPath] {
             auto r = std::make_unique<EditSelRequest>();
             r->fieldNames = fieldNames();
             r->fields[0] = kLongName;
             r->fields[kFieldCount - 1] = longPath;
             return r;
         }},
        {EditAllRequest::name(),
         [longPath] {
             auto r = std::make_unique<EditAllRequest>();
             r->fieldNames = fieldNames();
             r->records.appendFields(
                 {kLongName, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, longPath});
             r->records.appendFields({kOverlongName});
             r->records.appendFields({u"a"_s});
             return r;
         }},
        {ViewSettingsRequest::name(),
         [] {
             auto r = std::make_unique<ViewSettingsRequest>();
             r->view = {160, 0, 0, 0, 0, 10, 15, 10, 16, 0, 1};
             r->fieldNames = fieldNames();
             return r;
         }},
        {FieldSettingsRequest::name(),
         [] {
             auto r = std::make_unique<FieldSettingsRequest>();
             const QStringList names = fieldNames();
             for (int f = 0; f < kFieldCount; ++f)
                 r->names[size_t(f)] = names.at(f);
             const XmpFieldMapping mapping = XmpFieldMapping::builtIn();
             for (int f = 0; f < kXmpMappableFields; ++f)
                 r->xmp[size_t(f)] = mapping.property(f);
             return r;
         }},
        {AdditionalSettingsRequest::name(),
         [] { return std::make_unique<AdditionalSettingsRequest>(); }},
        {PrintLayoutRequest::name(), [] { return std::make_unique<PrintLayoutRequest>(); }},
        {AdvancedPrintRequest::name(), [] { return std::make_unique<AdvancedPrintRequest>(); }},
        {RenameRequest::name(),
         [] {
             auto r = std::make_unique<RenameRequest>();
             r->from = kLongName;
             r->newName = kLongName.chopped(4);
             r->extension = u".jpg"_s;
             return r;
         }},
        {ErrorListRequest::name(),
         [dir] {
             auto r = std::make_unique<ErrorListRequest>();
             r->paths = {dir + u'/' + kLongName, dir + u'/' + kOverlongName};
             return r;
         }},
        {XmpReportRequest::name(),
         [dir] {
             auto r = std::make_unique<XmpReportRequest>();
             r->title = u"Запись полей в XMP"_s;
             r->summary = u"Записей: 3. Записано файлов: 1, без изменений: 1, отказано: 1."_s;
             r->refusals = {dir + u'/' + kOverlongName +
                            u".xmp: XMP не удаётся разобрать; файл оставлен как был"_s};
             return r;
         }},
        {LeftInfoRequest::name(), [] { return std::make_unique<LeftInfoRequest>(); }},
        {RightInfoRequest::name(),
         [] {
             auto r = std::make_unique<RightInfoRequest>();
             r->diskVersion = u"Изменён на диске (15.03.2024 10:30:05) другой программой: "
                              u"в окне прежняя версия"_s;
             return r;
         }},
        {SetFileChangedRequest::name(),
         [longPath] {
             auto r = std::make_unique<SetFileChangedRequest>();
             r->path = longPath;
             r->modified = QDateTime(QDate(2024, 3, 15), QTime(10, 30, 5));
             return r;
         }},
        {ChooseDirectoryRequest::name(),
         [] {
             auto r = std::make_unique<ChooseDirectoryRequest>();
             r->title = u"Выберите директорию, в которую нужно скопировать файлы"_s;
             return r;
         }},
        {ProgressRequest::name(),
         [release] {
             auto r = std::make_unique<ProgressRequest>();
             r->title = u"Копирование файлов"_s;
             r->label = u"Копирование изображений"_s;
             r->total = 1;
             // Open until the check below has looked at it.
             r->step = [release](qsizetype) {
                 while (!release->load())
                     QThread::msleep(1);
             };
             return r;
         }},
        {MovedImagesSearchRequest::name(),
         [dir, longPath] {
             auto r = std::make_unique<MovedImagesSearchRequest>();
             r->missing = {{kLongName, longPath}, {kOverlongName, u"/old/"_s + kOverlongName}};
             r->folder = dir;
             return r;
         }},
        {MovedImagesConfirmRequest::name(),
         [dir, longPath] {
             auto r = std::make_unique<MovedImagesConfirmRequest>();
             r->folder = dir;
             r->found = {{kLongName, u"Images\\"_s + kLongName, longPath}};
             r->ambiguous = {{kLongName, u"/old/"_s + kLongName, {longPath, longPath}}};
             r->unfound = {{kOverlongName, u"/old/"_s + kOverlongName, {}}};
             r->chosen = {true};
             return r;
         }},
        {DuplicatesRequest::name(),
         [dir, longPath] {
             auto r = std::make_unique<DuplicatesRequest>();
             r->title = u"Поиск дубликатов"_s;
             DuplicatesRequest::Entry keep{kLongName,
                                           longPath,
                                           0,
                                           1234567,
                                           QSize(4000, 3000),
                                           QDateTime(QDate(2024, 5, 17), QTime(18, 30)),
                                           QImage(64, 48, QImage::Format_RGB32),
                                           false,
                                           0};
             keep.thumbnail.fill(Qt::darkCyan);
             DuplicatesRequest::Entry copy = keep;
             copy.name = kOverlongName;
             copy.path = dir + u'/' + kOverlongName;
             copy.record = 1;
             copy.marked = true;
             r->groups = {{keep, copy}, {copy, keep}};
             return r;
         }},
        {GalleryRequest::name(),
         [longPath] {
             auto r = std::make_unique<GalleryRequest>();
             r->folder = longPath + u"-gallery"_s;
             r->title = kOverlongName;
             r->webpAvailable = true;
             r->records = 1234;
             return r;
         }},
        {SearchProgressRequest::name(),
         [release] {
             auto r = std::make_unique<SearchProgressRequest>();
             r->title = u"Поиск перемещённых изображений"_s;
             r->label = u"Поиск изображений... Просмотрено файлов: %1"_s;
             r->run = [release](const SearchProgressRequest::Seen& seen) {
                 while (!release->load() && seen(0))
                     QThread::msleep(1);
             };
             return r;
         }},
        {u"CsvImport"_s,
         [] {
             auto r = std::make_unique<CsvDialogRequest>(CsvDialogRequest::Kind::Import);
             r->fieldNames = fieldNames();
             return r;
         }},
        {u"CsvExport"_s,
         [] {
             auto r = std::make_unique<CsvDialogRequest>(CsvDialogRequest::Kind::Export);
             r->fieldNames = fieldNames();
             return r;
         }},
    };
}

QStringList EveryDialog::walk(const Look& look)
{
    QStringList problems;
    const QStringList names = DialogRegistry::instance().names();
    for (const QString& name : names) {
        if (!m_requests.contains(name)) {
            problems.append(u"%1: no request"_s.arg(name));
            continue;
        }
        const std::unique_ptr<DialogRequest> request = m_requests.value(name)();
        m_release->store(false);
        QString problem = u"never opened"_s;
        // Some dialogs turn the event loop while they are built: look until one is up.
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            timer.stop();
            QCoreApplication::processEvents(); // late lines refit on the next turn
            problem = look(name, *dialog);
            m_release->store(true);
            if (auto* progress = qobject_cast<QProgressDialog*>(dialog))
                progress->cancel();
            else
                dialog->done(QDialog::Rejected); // also where reject does nothing
        });
        timer.start();
        (*DialogRegistry::instance().find(name))(*request, nullptr);
        m_release->store(true);
        if (!problem.isEmpty())
            problems.append(u"%1: %2"_s.arg(name, problem));
    }
    return problems;
}

} // namespace lmx::test
