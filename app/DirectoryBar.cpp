#include "app/DirectoryBar.h"

#include "platform/FileNameBytes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace lmx {

DirectoryBar::DirectoryBar(QWidget* parent)
    : QWidget(parent), m_combo(new QComboBox(this)), m_browse(new QToolButton(this))
{
    m_combo->setObjectName(QStringLiteral("combo1048"));
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setDuplicatesEnabled(true);
    m_combo->setMaxCount(32);
    m_combo->setMinimumContentsLength(40);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Enter opens what was typed: an inline completion would turn ".../emf" into a longer
    // history entry behind the user's back.
    m_combo->setCompleter(nullptr);
    // The combo keeps the focus and hands keys to its edit field directly, past the field's
    // filters: watch both.
    m_combo->installEventFilter(this);
    m_combo->lineEdit()->installEventFilter(this);
    m_browse->setObjectName(QStringLiteral("button1050"));
    m_browse->setText(QStringLiteral("..."));
    // What a screen reader says: "..." tells nothing, and the field has no label.
    m_browse->setAccessibleName(QStringLiteral("Выбрать директорию"));
    m_combo->setAccessibleName(QStringLiteral("Директория с изображениями"));
    m_combo->lineEdit()->setAccessibleName(m_combo->accessibleName());

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);
    layout->addWidget(m_combo, 1);
    layout->addWidget(m_browse);

    connect(m_combo, &QComboBox::activated, this,
            [this](int index) { Q_EMIT itemChosen(m_combo->itemData(index).toString()); });
    connect(m_browse, &QToolButton::clicked, this, &DirectoryBar::browseClicked);
}

QStringList DirectoryBar::items() const
{
    QStringList result;
    for (int i = 0; i < m_combo->count(); ++i)
        result.append(m_combo->itemData(i).toString());
    return result;
}

void DirectoryBar::setItems(const QStringList& items)
{
    const QString text = m_combo->currentText();
    const QSignalBlocker block(m_combo);
    m_combo->clear();
    // A folder named in bytes that are not UTF-8 is shown decoded; the item keeps its path.
    for (const QString& item : items)
        m_combo->addItem(displayedFileName(item), item);
    m_combo->setCurrentIndex(-1);
    m_combo->setEditText(text);
}

QString DirectoryBar::editText() const
{
    return m_combo->currentText();
}

void DirectoryBar::setEditText(const QString& text)
{
    const QSignalBlocker block(m_combo);
    m_combo->setCurrentIndex(-1);
    m_combo->setEditText(text);
}

bool DirectoryBar::eventFilter(QObject* watched, QEvent* event)
{
    // Enter is the bar's own command, not the combo's way of adding an item.
    if ((watched == m_combo || watched == m_combo->lineEdit()) &&
        event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Q_EMIT enterPressed(m_combo->currentText());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lmx
