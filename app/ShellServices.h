#pragma once

#include "platform/UserInterface.h"

#include <QString>

class QWidget;

namespace lmx {

// The desktop services the shell uses: message boxes, file and folder choosers and the
// screen's measures. The program uses the widget versions; tests replace them with a script.
class ShellServices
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

    static QString fileFilter() { return QStringLiteral("Lumarex Files (*.lmx)"); }
};

// The path a save dialog returned, with ".lmx" appended when the user typed no extension.
QString withSetFileExtension(const QString& path);

} // namespace lmx
