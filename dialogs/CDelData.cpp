/*
 * Asks which user field to empty and warns that all its data will go; nothing is deleted here. The
 * box lists the names in request order, so store() can return a plain position.
 */
#include "dialogs/CDelData.h"

#include "dialogs/DialogNotice.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace lmx {

CDelData::CDelData(const DelDataRequest& request, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Удалить данные"));
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("1049"));
    m_field->addItems(request.userFieldNames);
    m_field->setCurrentIndex(request.field);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Из поля"), m_field);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(
        QStringLiteral("ВНИМАНИЕ!  Из выбранного поля будут удалены ВСЕ данные."), this));
    QDialogButtonBox* buttons = makeOkCancelButtons(this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CDelData::store(DelDataRequest& request) const
{
    // A zero-based position in userFieldNames: the second name gives 1, and an empty list gives
    // -1.
    request.field = m_field->currentIndex();
}

} // namespace lmx
