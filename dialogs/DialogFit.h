#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace lmx {

// Every dialog of the program is sized here, not by hand: wide enough for its whole title in
// the window manager's title bar and for its lists' whole lines up to listWidthCap(), past
// which they scroll. A list filled later (typing in the reform dialog) widens its dialog
// again; nothing ever shrinks under the user.
void fitToTitleAndContent(QDialog& dialog);
// The title only: for dialogs whose content Qt lays out itself (the file dialogs).
void fitToTitle(QDialog& dialog);

// What a window needs across for its title: the text in the title bar's font, plus the
// window manager's buttons and icon.
int titleBarWidth(const QString& title);
// The widest a list grows for its lines (about 80 characters of its font, at most half the screen).
int listWidthCap(const QWidget& view);

} // namespace lmx
