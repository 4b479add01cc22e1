#include "dialogs/CRightInfo.h"

#include "dialogs/InfoDialogParts.h"
#include "dialogs/MultiLineEdit.h"
#include "dialogs/ValueExchange.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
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
    addReadOnlyRow(this, grid, 4, QString(), QStringLiteral("1005"), request.bytes)
        ->setAccessibleName(QStringLiteral("Занимаемый изображениями объём в байтах"));
    addReadOnlyRow(this, grid, 5,
                   QStringLiteral("Изображения, о которых не удалось получить информацию:"),
                   QStringLiteral("1007"), request.failures);
    addReadOnlyRow(this, grid, 6, QStringLiteral("Файл набора:"), QStringLiteral("1008"),
                   request.setFile);
    if (!request.diskVersion.isEmpty()) {
        QLineEdit* disk = addReadOnlyRow(this, grid, 7, QStringLiteral("Версия на диске:"),
                                         QStringLiteral("diskVersion"), request.diskVersion);
        // Read whole: it is a sentence, not a value that fits the column.
        disk->setMinimumWidth(disk->fontMetrics().horizontalAdvance(request.diskVersion) +
                              disk->fontMetrics().averageCharWidth() * 2);
    }

    auto* comment = new MultiLineEdit(this);
    comment->setObjectName(QStringLiteral("1011"));
    comment->setTabChangesFocus(true);
    comment->setFixedHeight(80);
    m_comment = request.comment;
    m_exchange = std::make_unique<ValueExchange>(this);
    m_exchange->addText(comment, m_comment, RightInfoRequest::kCommentLimit);
    m_exchange->load();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    auto* commentLabel = new QLabel(QStringLiteral("Комментарий к набору:"), this);
    commentLabel->setBuddy(comment);
    layout->addWidget(commentLabel);
    layout->addWidget(comment);
    layout->addWidget(addOkWithHiddenCancel(this));
}

// Defined here because the header only declares ValueExchange, and unique_ptr needs the complete
// type to delete it.
CRightInfo::~CRightInfo() = default;

// A failed save, for instance of a refused comment, keeps the dialog open.
void CRightInfo::accept()
{
    if (m_exchange->save())
        QDialog::accept();
}

void CRightInfo::store(RightInfoRequest& request) const
{
    request.comment = m_comment;
}

} // namespace lmx
