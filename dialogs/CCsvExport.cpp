#include "dialogs/CCsvExport.h"

#include "dialogs/CsvFileFields.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lmx {

CCsvExport::CCsvExport(const CsvDialogRequest& request, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Экспорт данных в CSV"));
    chooseFile = [](QWidget* owner, const QString& current) {
        return CsvFileFields::chooseFile(owner, current, true);
    };
    showNotice = &CsvFileFields::showNotice;

    const CsvFileFields fields = CsvFileFields::create(this, request.path, 360, false);
    m_path = fields.path;
    m_separator = fields.separator;
    m_separator->setCurrentIndex(
        qMax(0, m_separator->findData(int(request.separator.value_or(csv::Separator::Semicolon)))));
    QPushButton* browse = fields.browse;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields.grid);
    auto* note = new QLabel(QStringLiteral("Записываются показанные записи итогового набора, "
                                           "первой строкой - названия полей. Кодировка UTF-8."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCsvExport::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCsvExport::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = chooseFile(this, m_path->text());
        if (!chosen.isEmpty())
            m_path->setText(chosen);
    });
}

void CCsvExport::store(CsvDialogRequest& request) const
{
    request.path = m_path->text();
    request.separator = csv::Separator(char16_t(m_separator->currentData().toInt()));
}

void CCsvExport::accept()
{
    if (CsvFileFields::pathGiven(m_path, showNotice, this))
        QDialog::accept();
}

} // namespace lmx
