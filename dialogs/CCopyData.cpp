/*
 * Offers the same field list twice, as source and target, and stays open while both name the same
 * field. The request only seeds the boxes; store() writes the picks into whichever request it is
 * given.
 */
#include "dialogs/CCopyData.h"

#include "dialogs/DialogNotice.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace lmx {

CCopyData::CCopyData(const CopyDataRequest& request, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Копировать данные"));
    m_source = new QComboBox(this);
    m_source->setObjectName(QStringLiteral("1049"));
    m_source->addItems(request.fieldNames);
    // Positions index fieldNames, so the items must be in the box before one is selected.
    m_source->setCurrentIndex(request.source);
    m_target = new QComboBox(this);
    m_target->setObjectName(QStringLiteral("1053"));
    m_target->addItems(request.fieldNames);
    m_target->setCurrentIndex(request.target);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Из поля"), m_source);
    form->addRow(QStringLiteral("В поле"), m_target);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    QDialogButtonBox* buttons = makeOkCancelButtons(this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCopyData::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CCopyData::accept()
{
    // Two boxes with nothing selected both give -1 and are refused as well. Returning without
    // QDialog::accept() keeps the dialog open.
    if (m_source->currentIndex() == m_target->currentIndex()) {
        showDialogNotice(this, QStringLiteral("Нужно задать два разных поля!"));
        return;
    }
    QDialog::accept();
}

void CCopyData::store(CopyDataRequest& request) const
{
    request.source = m_source->currentIndex();
    request.target = m_target->currentIndex();
}

} // namespace lmx
