#include "dialogs/CLeftInfo.h"

#include "dialogs/InfoDialogParts.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace lmx {

CLeftInfo::CLeftInfo(const LeftInfoRequest& request, QWidget* parent) : QDialog(parent)
{
    using namespace info_detail;
    setWindowTitle(QStringLiteral("Предварительный набор"));
    auto* grid = new QGridLayout;
    grid->setColumnMinimumWidth(1, 260);
    addReadOnlyRow(this, grid, 0, QStringLiteral("Директория:"), QStringLiteral("1000"),
                   request.directory);
    addReadOnlyRow(this, grid, 1, QStringLiteral("Количество изображений:"), QStringLiteral("1004"),
                   request.count);
    addReadOnlyRow(this, grid, 2, QStringLiteral("Занимаемый изображениями объём:"),
                   QStringLiteral("1006"), request.size);
    addReadOnlyRow(this, grid, 3, QString(), QStringLiteral("1005"), request.bytes)
        ->setAccessibleName(QStringLiteral("Занимаемый изображениями объём в байтах"));
    addReadOnlyRow(this, grid, 4,
                   QStringLiteral("Изображения, о которых не удалось получить информацию:"),
                   QStringLiteral("1007"), request.failures);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(addOkWithHiddenCancel(this));
}

} // namespace lmx
