#include "dialogs/CPasteData.h"

#include "dialogs/DialogNotice.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace lmx {

CPasteData::CPasteData(const PasteDataRequest& request, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Заполнить поле"));
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("1049"));
    m_field->addItems(request.fieldNames);
    m_field->setCurrentIndex(request.field);
    m_value = new QLineEdit(request.value, this);
    m_value->setObjectName(QStringLiteral("1000"));
    auto* layout = new QVBoxLayout(this);
    for (const auto& [text, box] :
         {std::pair<QString, QWidget*>{QStringLiteral("Заполнить поле"), m_field},
          {QStringLiteral("у всех изображений следующим значением:"), m_value}}) {
        auto* label = new QLabel(text, this);
        label->setBuddy(box);
        layout->addWidget(label);
        layout->addWidget(box);
    }
    auto* warning = new QLabel(
        QStringLiteral("ВНИМАНИЕ!  Если в выбранном поле уже были какие-либо данные, то все "
                       "они будут заменены."),
        this);
    warning->setWordWrap(true);
    layout->addWidget(warning);
    QDialogButtonBox* buttons = makeOkCancelButtons(this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPasteData::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The dialog stays open, with the focus back in the value box, until something is typed. The text
// is not trimmed, so a single space counts as a value.
void CPasteData::accept()
{
    if (m_value->text().isEmpty()) {
        showDialogNotice(this, QStringLiteral("Не задано значение!"));
        m_value->setFocus();
        return;
    }
    QDialog::accept();
}

// The field is returned as its index in the request's fieldNames, or -1 when that list was empty.
void CPasteData::store(PasteDataRequest& request) const
{
    request.field = m_field->currentIndex();
    request.value = m_value->text();
}

} // namespace lmx
