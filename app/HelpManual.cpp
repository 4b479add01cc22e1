#include "app/HelpManual.h"

#include "document/CommandIds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace lmx {

QString HelpManual::directory()
{
    const QString fromEnvironment = qEnvironmentVariable("LUMAREX_MANUAL_DIR");
    // An override is returned as given, without a check that it holds a manual. An empty variable
    // counts as unset.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .absoluteFilePath(QStringLiteral("../share/lumarex/manual"));
    // The test is for the contents page and not for the directory, so a manual directory without
    // index.html falls through to the source tree.
    if (QFileInfo::exists(installed + QStringLiteral("/index.html")))
        return QDir::cleanPath(installed);
    // The macro has to expand to a string literal, because QStringLiteral accepts nothing else.
    return QStringLiteral(LUMAREX_SOURCE_MANUAL_DIR);
}

// The anchor is split off first because fromLocalFile() would take '#' as part of the file name
// and encode it. For "final.html#cmd-200" the '#' is at index 10, which gives the page
// "final.html" and the fragment "cmd-200".
QUrl HelpManual::url(const QString& topic)
{
    const qsizetype hash = topic.indexOf(u'#');
    const QString page = hash < 0 ? topic : topic.left(hash);
    QUrl url = QUrl::fromLocalFile(QDir(directory()).absoluteFilePath(page));
    if (hash >= 0)
        url.setFragment(topic.mid(hash + 1));
    return url;
}

QString HelpManual::commandTopic(int command)
{
    using namespace cmd;
    static const QHash<int, QString> pages = [] {
        QHash<int, QString> p;
        for (int id : {New, Open, Close, Save, SaveAs, ImportImage, SendMail, Exit})
            p.insert(id, QStringLiteral("file.html"));
        for (int id :
             {Print, PrintDirect, PrintPreview, PrintSetup, PrintLayout, AdvancedPrintSettings})
            p.insert(id, QStringLiteral("printing.html"));
        for (int id : {ReformFromDirectory, AddSelected, AddAll, OpenPreliminaryExternally,
                       RenamePreliminaryFile, ClearPreliminary, PreliminaryInfo})
            p.insert(id, QStringLiteral("preliminary.html"));
        for (int id :
             {EditSelected, EditAll, CopyFieldData, DeleteFieldData, FillField, FillFromMetadata,
              CopyToBuffer, PasteFromBuffer, OpenFinalExternally, RenameFinalFile,
              CopyFilesToDirectory, DeleteSelected, DeleteAll, FinalInfo, Undo})
            p.insert(id, QStringLiteral("final.html"));
        for (int id : {Sort, ManualSortOn, ManualSortOff})
            p.insert(id, QStringLiteral("sorting.html"));
        for (int id : {SetFilter, RemoveFilter})
            p.insert(id, QStringLiteral("filter.html"));
        for (int id : {ViewSettings, FieldSettings, AdditionalSettings, SaveDefaults})
            p.insert(id, QStringLiteral("settings.html"));
        for (int id : {ImportAccess, ExportAccess, ImportCsv, ExportCsv})
            p.insert(id, QStringLiteral("access.html"));
        p.insert(FindMovedImages, QStringLiteral("moved.html"));
        p.insert(FindDuplicates, QStringLiteral("moved.html"));
        p.insert(MakeWebGallery, QStringLiteral("file.html"));
        for (int id : {WriteFieldsToXmp, ReadFieldsFromXmp})
            p.insert(id, QStringLiteral("xmp.html"));
        for (int id : {ViewToolbar, ToggleDirectoryBar, ViewStatusBar, WindowNew, WindowCascade,
                       WindowTile, WindowArrange, NextPane, PrevPane, EditCopy, EditCut, EditPaste})
            p.insert(id, QStringLiteral("start.html"));
        for (int id : {HelpIndex, Help, ContextHelp, HelpUsing, About})
            p.insert(id, QStringLiteral("help.html"));
        return p;
    }();
    if (command >= RecentFileFirst && command <= RecentFileLast)
        return QStringLiteral("file.html#recent-files");
    const auto it = pages.constFind(command);
    if (it == pages.cend())
        return {};
    return it.value() + QStringLiteral("#cmd-%1").arg(command);
}

QString HelpManual::dialogTopic(const QString& className)
{
    static const QHash<QString, QString> pages{
        {QStringLiteral("CSort"), QStringLiteral("sorting.html")},
        {QStringLiteral("CFilter"), QStringLiteral("filter.html")},
        {QStringLiteral("CCopyData"), QStringLiteral("final.html")},
        {QStringLiteral("CDelData"), QStringLiteral("final.html")},
        {QStringLiteral("CPasteData"), QStringLiteral("final.html")},
        {QStringLiteral("CFillMetadata"), QStringLiteral("final.html")},
        {QStringLiteral("CEditSel"), QStringLiteral("final.html")},
        {QStringLiteral("CEditAll"), QStringLiteral("final.html")},
        {QStringLiteral("CMyRename"), QStringLiteral("final.html")},
        {QStringLiteral("CErrorDlg"), QStringLiteral("final.html")},
        {QStringLiteral("CRightInfo"), QStringLiteral("final.html")},
        {QStringLiteral("CSetFileChanged"), QStringLiteral("setfile.html")},
        {QStringLiteral("CLeftInfo"), QStringLiteral("preliminary.html")},
        {QStringLiteral("CFromDir"), QStringLiteral("preliminary.html")},
        {QStringLiteral("CDataImport"), QStringLiteral("access.html")},
        {QStringLiteral("CDataExport"), QStringLiteral("access.html")},
        {QStringLiteral("CCsvImport"), QStringLiteral("access.html")},
        {QStringLiteral("CCsvExport"), QStringLiteral("access.html")},
        {QStringLiteral("CMovedImagesSearch"), QStringLiteral("moved.html")},
        {QStringLiteral("CMovedImagesConfirm"), QStringLiteral("moved.html")},
        {QStringLiteral("CDuplicates"), QStringLiteral("moved.html")},
        {QStringLiteral("CWebGallery"), QStringLiteral("file.html")},
        {QStringLiteral("CXmpReport"), QStringLiteral("xmp.html")},
        {QStringLiteral("CNastrView"), QStringLiteral("settings.html")},
        {QStringLiteral("CNastrFields"), QStringLiteral("settings.html")},
        {QStringLiteral("CNastrDop"), QStringLiteral("settings.html")},
        {QStringLiteral("CNastrPrnMaket"), QStringLiteral("printing.html")},
        {QStringLiteral("CNastrPrnAdv"), QStringLiteral("printing.html")},
        {QStringLiteral("CMyAbout"), QStringLiteral("help.html")},
    };
    const QString name = className.section(QStringLiteral("::"), -1);
    const auto it = pages.constFind(name);
    if (it == pages.cend())
        return contentsTopic();
    return it.value() + QStringLiteral("#dlg-") + name;
}

} // namespace lmx
