#pragma once

#include <QPlainTextEdit>

namespace lmx {

// A multi-line edit box with a maximum length, as a single-line QLineEdit has one: typing and
// pasting insert only what fits, while a longer text put in by the program stays whole (the
// value check refuses it on OK, so nothing is cut without the user seeing it).
class MultiLineEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit MultiLineEdit(QWidget* parent = nullptr);

    // -1: no limit.
    void setMaxLength(int length) { m_maxLength = length; }
    int maxLength() const { return m_maxLength; }
    // Replaces the text; the limit does not apply to the program's own value.
    void setText(const QString& text) { setPlainText(text); }
    QString text() const { return toPlainText(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // How many characters may replace the selection.
    qsizetype room() const;

    int m_maxLength = -1;
};

} // namespace lmx
