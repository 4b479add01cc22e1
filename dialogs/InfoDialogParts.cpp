#include "dialogs/InfoDialogParts.h"

#include "dialogs/DialogNotice.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lmx::info_detail {

QLineEdit* addReadOnlyRow(QDialog* dialog, QGridLayout* grid, int row, const QString& label,
                          const QString& objectName, const QString& value)
{
    auto* edit = new QLineEdit(value, dialog);
    edit->setObjectName(objectName);
    edit->setReadOnly(true);
    edit->setCursorPosition(0);
    if (!label.isEmpty()) {
        auto* caption = new QLabel(label, dialog);
        caption->setBuddy(edit);
        grid->addWidget(caption, row, 0);
    }
    grid->addWidget(edit, row, 1);
    return edit;
}

QDialogButtonBox* addOkWithHiddenCancel(QDialog* dialog)
{
    QDialogButtonBox* buttons = makeOkCancelButtons(dialog);
    // The lookup depends on the object name given in makeOkCancelButtons; if the names differed,
    // Cancel would stay visible.
    if (auto* cancel = buttons->findChild<QPushButton*>(QStringLiteral("IDCANCEL")))
        cancel->hide();
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace lmx::info_detail
