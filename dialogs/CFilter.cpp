#include "dialogs/CFilter.h"

#include "dialogs/DialogNotice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace lmx {

CFilter::CFilter(const FilterRequest& request, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Установить фильтр"));
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("1049"));
    m_field->addItems(request.fieldNames);
    m_field->setCurrentIndex(request.condition.field);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("1054"));
    m_kind->addItems({QStringLiteral("строку"), QStringLiteral("число"), QStringLiteral("дату")});
    m_kind->setCurrentIndex(request.condition.kind);
    m_operator = new QComboBox(this);
    m_operator->setObjectName(QStringLiteral("1053"));
    m_operator->addItems(FilterRequest::operatorNames(request.condition.kind));
    m_operator->setCurrentIndex(request.condition.op);
    m_value = new QLineEdit(request.condition.value, this);
    m_value->setObjectName(QStringLiteral("1000"));
    m_value->setMaxLength(200);
    m_caseSensitive = new QCheckBox(QStringLiteral("С учётом регистра"), this);
    m_caseSensitive->setObjectName(QStringLiteral("1055"));
    m_caseSensitive->setChecked(request.condition.caseSensitive != 0);

    auto* grid = new QGridLayout;
    auto labelled = [this, grid](int row, const QString& text, QWidget* box) {
        auto* label = new QLabel(text, this);
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
    };
    labelled(0, QStringLiteral("Фильтровать по полю"), m_field);
    labelled(1, QStringLiteral("Рассматривать поле как"), m_kind);
    grid->addWidget(new QLabel(QStringLiteral("В фильтр попадут изображения, у которых"), this), 2,
                    0, 1, 2);
    labelled(3, QStringLiteral("Выбранное поле"), m_operator);
    labelled(4, QStringLiteral("(на, чем)  следующее:"), m_value);
    grid->addWidget(m_caseSensitive, 5, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    for (const QString& note : {QStringLiteral("—  Если поле рассматривается как число или как "
                                               "дата, то для правильной фильтрации данные "
                                               "в выбранное поле должны быть введены в "
                                               "соответствии с правилами, описанными в справке."),
                                QStringLiteral("ВНИМАНИЕ!  После установки фильтра отмена "
                                               "последнего действия, выполненного до установки "
                                               "фильтра, будет невозможна.")}) {
        auto* label = new QLabel(note, this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    QDialogButtonBox* buttons = makeOkCancelButtons(this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFilter::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &CFilter::kindChanged);
    m_caseSensitive->setEnabled(m_kind->currentIndex() == 0);
}

void CFilter::kindChanged()
{
    // An operator index has meaning only within the list of its kind, so the old choice is dropped
    // and the first operator of the new list selected. The typed value stays.
    m_operator->clear();
    m_operator->addItems(FilterRequest::operatorNames(m_kind->currentIndex()));
    m_operator->setCurrentIndex(0);
    m_caseSensitive->setEnabled(m_kind->currentIndex() == 0);
}

void CFilter::accept()
{
    // The text is not trimmed: a single space counts as a value and passes.
    if (m_value->text().isEmpty() &&
        !FilterRequest::acceptsEmptyValue(m_kind->currentIndex(), m_operator->currentIndex())) {
        showDialogNotice(
            this,
            QStringLiteral("Поле условия может быть пустым только тогда, когда фильтруемое поле "
                           "рассматривается\nкак строка и из последнего выпадающего списка выбрано "
                           "'равно' или 'не равно'."));
        m_value->setFocus();
        return;
    }
    QDialog::accept();
}

void CFilter::store(FilterRequest& request) const
{
    request.condition.field = m_field->currentIndex();
    request.condition.kind = m_kind->currentIndex();
    request.condition.op = m_operator->currentIndex();
    request.condition.value = m_value->text();
    // A disabled check box keeps its tick, so the flag can be 1 for a number or a date too.
    request.condition.caseSensitive = m_caseSensitive->isChecked() ? 1 : 0;
}

} // namespace lmx
