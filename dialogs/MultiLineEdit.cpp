/*
 * Enforces the length limit at the three places where input enters the box: key presses, input
 * method commits and pasted or dropped text. Each asks room() how many characters still fit once
 * the selection is replaced. A key that does not fit is swallowed whole, while commits and pastes
 * are cut to the part that fits.
 */
#include "dialogs/MultiLineEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

#include <algorithm>
#include <limits>

namespace lmx {

MultiLineEdit::MultiLineEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

qsizetype MultiLineEdit::room() const
{
    if (m_maxLength < 0)
        return std::numeric_limits<qsizetype>::max();
    const QTextCursor cursor = textCursor();
    // Selected text does not count, since the insertion replaces it: with a limit of 10, 8
    // characters and 3 selected, 5 are kept and 5 more fit. A text already over the limit gives 0,
    // not a negative number.
    const qsizetype kept = toPlainText().size() - (cursor.selectionEnd() - cursor.selectionStart());
    return std::max<qsizetype>(0, m_maxLength - kept);
}

void MultiLineEdit::keyPressEvent(QKeyEvent* event)
{
    // Control with a letter is a shortcut, unless Alt comes with it (AltGr types characters).
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shortcut = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool inserts =
        !shortcut && (lineBreak || (!event->text().isEmpty() && event->text().at(0).isPrint()));
    if (inserts && room() < (lineBreak ? 1 : event->text().size())) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MultiLineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (event->commitString().size() > room()) {
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(event->commitString().left(room()), event->replacementStart(),
                            event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&cut);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool MultiLineEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText();
}

void MultiLineEdit::insertFromMimeData(const QMimeData* source)
{
    QString text = source->text();
    // Shortened before measuring, so that a Windows line break uses one character of the room, not
    // two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    textCursor().insertText(text.left(room()));
    ensureCursorVisible();
}

} // namespace lmx
