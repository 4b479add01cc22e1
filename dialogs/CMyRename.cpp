#include "dialogs/CMyRename.h"

#include "dialogs/DialogNotice.h"
#include "setops/FileOperations.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace lmx {

CMyRename::CMyRename(const RenameRequest& request, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Переименовать файл"));
    m_from = new QLineEdit(request.from, this);
    m_from->setObjectName(QStringLiteral("1000"));
    m_from->setReadOnly(true);
    m_newName = new QLineEdit(this);
    m_newName->setObjectName(QStringLiteral("1005"));
    m_newName->setMaxLength(RenameRequest::kNewNameLimit);
    m_newName->setText(request.newName);
    m_extension = new QLineEdit(request.extension, this);
    m_extension->setObjectName(QStringLiteral("1006"));
    m_extension->setReadOnly(true);
    m_extension->setMaximumWidth(80);
    m_copy = new QCheckBox(
        QStringLiteral("Не переименовывать файл, а сделать копию с новым именем"), this);
    m_copy->setObjectName(QStringLiteral("1013"));
    m_copy->setChecked(request.makeCopy);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Из:"), this), 0, 0);
    grid->addWidget(m_from, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("В:"), this), 1, 0);
    grid->addWidget(m_newName, 1, 1);
    grid->addWidget(m_extension, 1, 2);
    grid->setColumnMinimumWidth(1, 280);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_copy);
    QDialogButtonBox* buttons = makeOkCancelButtons(this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMyRename::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_newName->setFocus(Qt::OtherFocusReason);
    m_newName->selectAll();
}

void CMyRename::accept()
{
    if (m_newName->text().isEmpty()) {
        showDialogNotice(this, fileops_text::noNewName());
        m_newName->setFocus(Qt::OtherFocusReason);
        return;
    }
    QDialog::accept();
}

void CMyRename::store(RenameRequest& request) const
{
    request.newName = m_newName->text();
    request.makeCopy = m_copy->isChecked();
}

} // namespace lmx
