#pragma once

#include <QWidget>

class QComboBox;
class QToolButton;

namespace lmx {

// Dialog bar 128: combo box 1048 (edit field, history order, no sorting) and button 1050 "...".
class DirectoryBar : public QWidget
{
    Q_OBJECT
public:
    explicit DirectoryBar(QWidget* parent = nullptr);

    QComboBox* combo() const { return m_combo; }
    QToolButton* browseButton() const { return m_browse; }

    QStringList items() const;
    void setItems(const QStringList& items);
    QString editText() const;
    void setEditText(const QString& text);

    static QString noDirectoryText() { return QStringLiteral("(Директория с изображениями)"); }

Q_SIGNALS:
    // An item was chosen from the list.
    void itemChosen(const QString& text);
    // Enter in the edit field.
    void enterPressed(const QString& text);
    void browseClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* m_combo;
    QToolButton* m_browse;
};

} // namespace lmx
