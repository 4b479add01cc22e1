/*
 * Collects how to sort the final set: the field, whether its text is read as a string, a number or
 * a date, the direction and case sensitivity. The constructor sets the controls from the request
 * and store() reads them back. There is no input to check, so OK goes straight to
 * QDialog::accept().
 */
#include "dialogs/CSort.h"

#include "dialogs/DialogNotice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lmx {

CSort::CSort(const SortRequest& request, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Сортировать итоговый набор"));
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("1049"));
    m_field->addItems(request.fieldNames);
    m_field->setCurrentIndex(request.choice.field);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("1053"));
    // The order is part of the data: the row is stored as choice.kind, so 0 is a string, 1 a
    // number and 2 a date.
    m_kind->addItems({QStringLiteral("строку"), QStringLiteral("число"), QStringLiteral("дату")});
    m_kind->setCurrentIndex(request.choice.kind);
    // The two radio buttons share a parent, so Qt lets only one be checked, and store() needs to
    // ask only one of them.
    m_ascending = new QRadioButton(QStringLiteral("По возрастанию"), this);
    m_ascending->setObjectName(QStringLiteral("1028"));
    m_descending = new QRadioButton(QStringLiteral("По убыванию"), this);
    m_descending->setObjectName(QStringLiteral("1029"));
    (request.choice.descending ? m_descending : m_ascending)->setChecked(true);
    m_caseSensitive = new QCheckBox(QStringLiteral("С учётом регистра"), this);
    m_caseSensitive->setObjectName(QStringLiteral("1013"));
    m_caseSensitive->setChecked(request.choice.caseSensitive != 0);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Сортировать по полю"), this), 0, 0);
    grid->addWidget(m_field, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Рассматривать поле как"), this), 1, 0);
    grid->addWidget(m_kind, 1, 1);
    grid->addWidget(m_ascending, 2, 0);
    grid->addWidget(m_descending, 2, 1);
    grid->addWidget(m_caseSensitive, 3, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    for (const QString& note :
         {QStringLiteral(
              "—  Не рекомендуется рассматривать поле как дату, если набор содержит 1000 и более "
              "изображений - сортировка может сильно замедлиться."),
          QStringLiteral(
              "Кроме этого, для правильной сортировки (как число и как дата) данные в выбранное "
              "поле "
              "должны быть введены в соответствии с правилами, описанными в справке.")}) {
        auto* label = new QLabel(note, this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    QDialogButtonBox* buttons = makeOkCancelButtons(this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &CSort::updateCaseEnabled);
    // Sets the first state by hand, as the signal was not yet connected when the kind was chosen
    // above.
    updateCaseEnabled();
}

// Case matters only when comparing strings, row 0. The box is disabled but not cleared, so its
// mark survives a switch to number and back, and store() still reports it.
void CSort::updateCaseEnabled()
{
    m_caseSensitive->setEnabled(m_kind->currentIndex() == 0);
}

void CSort::store(SortRequest& request) const
{
    request.choice.field = m_field->currentIndex();
    request.choice.kind = m_kind->currentIndex();
    request.choice.descending = m_descending->isChecked() ? 1 : 0;
    request.choice.caseSensitive = m_caseSensitive->isChecked() ? 1 : 0;
}

} // namespace lmx
