/*
 * Builds the small standard pieces that dialogs share: a blocking warning box and a button pair.
 */
#include "dialogs/DialogNotice.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

namespace lmx {

void showDialogNotice(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Lumarex"), text, QMessageBox::Ok, parent);
    box.exec();
}

// The buttons carry roles and object names but are not connected; the caller wires accepted and
// rejected to its dialog. InfoDialogParts.cpp finds Cancel by the name set here.
QDialogButtonBox* makeOkCancelButtons(QWidget* parent)
{
    auto* buttons = new QDialogButtonBox(parent);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    return buttons;
}

} // namespace lmx
