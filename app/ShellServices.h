#pragma once

#include "platform/DesktopShell.h"
#include "platform/UserInterface.h"

#include <QString>

class QUrl;
class QWidget;

namespace lmx {

// The desktop services the shell uses: message boxes, file and folder choosers, the screen's
// measures, the associated programs, the mail program and the browser. The program uses the
// desktop's; tests replace them with a script.
class ShellServices : public IDesktopShell
{
public:
    virtual ~ShellServices();

    // A message box captioned "Lumarex".
    virtual Answer showMessage(QWidget* parent, const QString& text, Buttons buttons,
                               MessageIcon icon);
    // Empty on cancel.
    virtual QString openFileName(QWidget* parent);
    virtual QString saveFileName(QWidget* parent, const QString& suggestedPath);
    virtual QString existingDirectory(QWidget* parent, const QString& title);

    virtual int screenWidth() const;
    virtual int screenDepth() const;

    // xdg-open, after checking that the file exists and that a program handles its type.
    bool openWithAssociatedProgram(const QString& path) override;
    // xdg-email, looked up once.
    bool mailAvailable() const override;
    bool sendMail(const QString& attachment, const QString& subject) override;
    // A page of the manual (or any address) in the user's browser.
    virtual bool openUrl(const QUrl& url);

    // Whether the desktop names a program for the file's type or one of its parent types;
    // true when that cannot be asked (no xdg-mime), leaving the verdict to the opener.
    static bool hasAssociatedProgram(const QString& path);

    static QString fileFilter() { return QStringLiteral("Lumarex Files (*.lmx)"); }
};

// The path a save dialog returned, with ".lmx" appended when the user typed no extension.
QString withSetFileExtension(const QString& path);

} // namespace lmx
