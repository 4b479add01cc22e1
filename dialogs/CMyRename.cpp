#include "dialogs/CMyRename.h"

#include "dialogs/DialogNotice.h"
#include "dialogs/ValueExchange.h"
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
    auto* from = new QLineEdit(request.from, this);
    from->setObjectName(QStringLiteral("1000"));
    from->setReadOnly(true);
    auto* newName = new QLineEdit(this);
    newName->setObjectName(QStringLiteral("1005"));
    auto* extension = new QLineEdit(request.extension, this);
    extension->setObjectName(QStringLiteral("1006"));
    extension->setReadOnly(true);
    extension->setMaximumWidth(80);
    extension->setAccessibleName(QStringLiteral("Расширение"));
    auto* copy = new QCheckBox(
        QStringLiteral("Не переименовывать файл, а сделать копию с новым именем"), this);
    copy->setObjectName(QStringLiteral("1013"));

    m_newNameValue = request.newName;
    m_copyValue = request.makeCopy ? 1 : 0;
    m_exchange = std::make_unique<ValueExchange>(this);
    m_exchange->addText(newName, m_newNameValue, RenameRequest::kNewNameLimit);
    m_exchange->addCustom(
        {}, [this] { return m_newNameValue.isEmpty() ? fileops_text::noNewName() : QString(); },
        newName);
    m_exchange->addCheck(copy, m_copyValue);
    m_exchange->load();

    auto* grid = new QGridLayout;
    auto* fromLabel = new QLabel(QStringLiteral("Из:"), this);
    fromLabel->setBuddy(from);
    grid->addWidget(fromLabel, 0, 0);
    grid->addWidget(from, 0, 1, 1, 2);
    auto* toLabel = new QLabel(QStringLiteral("В:"), this);
    toLabel->setBuddy(newName);
    grid->addWidget(toLabel, 1, 0);
    grid->addWidget(newName, 1, 1);
    grid->addWidget(extension, 1, 2);
    grid->setColumnMinimumWidth(1, 280);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(copy);
    QDialogButtonBox* buttons = makeOkCancelButtons(this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMyRename::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    newName->setFocus(Qt::OtherFocusReason);
    newName->selectAll();
}

// Defined where ValueExchange is a complete type, which std::unique_ptr needs to destroy it.
CMyRename::~CMyRename() = default;

void CMyRename::accept()
{
    // When save() returns false the dialog stays open.
    if (m_exchange->save())
        QDialog::accept();
}

void CMyRename::store(RenameRequest& request) const
{
    request.newName = m_newNameValue;
    request.makeCopy = m_copyValue != 0;
}

} // namespace lmx
