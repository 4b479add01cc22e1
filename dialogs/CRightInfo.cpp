#include "dialogs/CRightInfo.h"

#include "dialogs/InfoDialogParts.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

namespace lmx {

CRightInfo::CRightInfo(const RightInfoRequest& request, QWidget* parent) : QDialog(parent)
{
    using namespace info_detail;
    setWindowTitle(QStringLiteral("Итоговый набор"));
    auto* grid = new QGridLayout;
    grid->setColumnMinimumWidth(1, 260);
    addReadOnlyRow(this, grid, 0, QStringLiteral("Режим ручной сортировки:"),
                   QStringLiteral("1001"), request.manualSort);
    addReadOnlyRow(this, grid, 1, QStringLiteral("Фильтр:"), QStringLiteral("1000"),
                   request.filter);
    addReadOnlyRow(this, grid, 2, QStringLiteral("Количество изображений:"), QStringLiteral("1004"),
                   request.count);
    addReadOnlyRow(this, grid, 3, QStringLiteral("Занимаемый изображениями объём:"),
                   QStringLiteral("1006"), request.size);
    addReadOnlyRow(this, grid, 4, QString(), QStringLiteral("1005"), request.bytes);
    addReadOnlyRow(this, grid, 5,
                   QStringLiteral("Изображения, о которых не удалось получить информацию:"),
                   QStringLiteral("1007"), request.failures);
    addReadOnlyRow(this, grid, 6, QStringLiteral("Файл набора:"), QStringLiteral("1008"),
                   request.setFile);

    m_comment = new QPlainTextEdit(this);
    m_comment->setObjectName(QStringLiteral("1011"));
    m_comment->setTabChangesFocus(true);
    m_comment->setPlainText(request.comment);
    m_comment->setFixedHeight(80);
    m_lastAccepted = request.comment;
    connect(m_comment, &QPlainTextEdit::textChanged, this, &CRightInfo::limitComment);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("Комментарий к набору:"), this));
    layout->addWidget(m_comment);
    layout->addWidget(addOkWithHiddenCancel(this));
}

void CRightInfo::limitComment()
{
    const QString text = m_comment->toPlainText();
    // Typing and pasting stop at the limit, as in a limited edit control; a longer comment
    // read from a file stays until the user shortens it.
    const qsizetype allowed =
        std::max<qsizetype>(RightInfoRequest::kCommentLimit, m_lastAccepted.size());
    if (text.size() <= allowed) {
        m_lastAccepted = text;
        return;
    }
    // The excess is what was just inserted before the cursor.
    const qsizetype excess = text.size() - allowed;
    const qsizetype position = m_comment->textCursor().position();
    const qsizetype from = std::max<qsizetype>(position - excess, 0);
    QString kept = text;
    kept.remove(from, excess);
    const QSignalBlocker blocker(m_comment);
    m_comment->setPlainText(kept);
    QTextCursor cursor = m_comment->textCursor();
    cursor.setPosition(int(from));
    m_comment->setTextCursor(cursor);
    m_lastAccepted = kept;
}

void CRightInfo::store(RightInfoRequest& request) const
{
    request.comment = m_comment->toPlainText();
}

} // namespace lmx
