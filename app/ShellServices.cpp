#include "app/ShellServices.h"

#include "dialogs/DialogFolders.h"
#include "platform/FileByPath.h"
#include "platform/FileNameBytes.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

namespace lmx {

ShellServices::~ShellServices() = default;

Answer ShellServices::showMessage(QWidget* parent, const QString& text, Buttons buttons,
                                  MessageIcon icon)
{
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("Lumarex"));
    box.setText(text);
    switch (icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case Buttons::YesNoCancelDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::No);
        break;
    }
    // Closing a question box with Escape or the title bar counts as its way out.
    if (buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo)
        box.setEscapeButton(QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

QString ShellServices::openFileName(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The first filter is the one selected when the dialog opens, so set files are shown until the
    // user picks the other.
    dialog.setNameFilters({fileFilter(), QStringLiteral("All Files (*)")});
    DialogFolders& folders = DialogFolders::instance();
    // The same folder kind goes to prepare() and exec(), here and in saveFileName(), so opening
    // and saving sets share one kind.
    folders.prepare(dialog, FolderKind::SetFile);
    return folders.exec(dialog, FolderKind::SetFile);
}

QString ShellServices::saveFileName(QWidget* parent, const QString& suggestedPath)
{
    // The dialog appends the extension itself, so that its own overwrite question is about
    // the file that would be replaced ("foo" typed, foo.lmx present).
    QFileDialog dialog(parent, QString(), QString(), fileFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("lmx"));
    // A saved set offers its own folder; a new one's bare title goes where set files went last.
    DialogFolders& folders = DialogFolders::instance();
    folders.prepare(dialog, FolderKind::SetFile, suggestedPath);
    return folders.exec(dialog, FolderKind::SetFile);
}

QString ShellServices::existingDirectory(QWidget* parent, const QString& title)
{
    // Pictures have a folder kind of their own, apart from the one used for set files.
    return DialogFolders::instance().chooseDirectory(parent, title, FolderKind::PictureDirectory);
}

int ShellServices::screenWidth() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the width is 0, so a caller must not divide by it unchecked.
    return screen ? screen->geometry().width() : 0;
}

int ShellServices::screenDepth() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen a depth of 32 is assumed, unlike the width, which becomes 0.
    return screen ? screen->depth() : 32;
}

bool ShellServices::hasAssociatedProgram(const QString& path)
{
    static const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return true;
    // The contents are read by the program's own open: Qt's would miss a name not in UTF-8.
    QFile file;
    const QMimeType type =
        openForReading(file, path)
            ? QMimeDatabase().mimeTypeForFileNameAndData(QFileInfo(path).fileName(), &file)
            : QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    QStringList names{type.name()};
    names.append(type.allAncestors());
    for (const QString& name : std::as_const(names)) {
        // Every file is a stream of bytes: that says nothing about a viewer.
        if (name == QStringLiteral("application/octet-stream"))
            continue;
        QProcess query;
        query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), name});
        if (!query.waitForFinished(5000)) {
            query.kill();
            query.waitForFinished(1000);
            return true; // no verdict in time: let the opener try
        }
        if (query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty())
            return true;
    }
    return false;
}

bool ShellServices::openWithAssociatedProgram(const QString& path)
{
    const std::optional<FileStatus> status = fileStatus(path);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!status || !status->isFile || !hasAssociatedProgram(absolute))
        return false;
    return openUrl(localFileUrl(absolute));
}

bool ShellServices::mailAvailable() const
{
    static const bool available =
        !QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty();
    return available;
}

bool ShellServices::sendMail(const QString& attachment, const QString& subject)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        return false;
    // True means that xdg-email was started, not that a mail was sent. The arguments go as a list
    // without a shell, so spaces or quotes in the subject and the path need no escaping.
    return QProcess::startDetached(program, {QStringLiteral("--utf8"), QStringLiteral("--subject"),
                                             subject, QStringLiteral("--attach"), attachment});
}

bool ShellServices::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

QString withSetFileExtension(const QString& path)
{
    // An empty path stays empty, so a cancelled dialog can still be told apart. Any extension
    // counts: "trip" becomes "trip.lmx", but "trip.old" is left as it is.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".lmx");
}

} // namespace lmx
