/*
 * Asks for a target file and a field separator, and writes no CSV itself. The constructor seeds
 * the widgets from a request, accept() holds the dialog open until a path is given, and store()
 * puts path and separator into a request. File chooser and warning box are called through
 * replaceable function members.
 */
#include "dialogs/CCsvExport.h"

#include "dialogs/DialogFolders.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace lmx {

CCsvExport::CCsvExport(const CsvDialogRequest& request, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Экспорт данных в CSV"));
    // The result goes straight into the path box unless it is empty, so an empty string means that
    // nothing was chosen and the old path stays.
    chooseFile = [](QWidget* owner, const QString& current) {
        QFileDialog dialog(owner, QStringLiteral("Выбор файла CSV"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets this one: "report" becomes "report.csv".
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        dialog.setNameFilters(
            {QStringLiteral("Файлы CSV (*.csv)"), QStringLiteral("Все файлы (*)")});
        DialogFolders& folders = DialogFolders::instance();
        folders.prepare(dialog, FolderKind::CsvFile, current);
        return folders.exec(dialog, FolderKind::CsvFile);
    };
    showNotice = [](QWidget* owner, const QString& text) {
        QMessageBox::warning(owner, QStringLiteral("Lumarex"), text);
    };

    m_path = new QLineEdit(request.path, this);
    m_path->setObjectName(QStringLiteral("csvPath"));
    m_path->setMinimumWidth(360);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    // Buttons in a QDialog are auto-default, so without this Enter in the path box could open the
    // file chooser instead of pressing OK.
    browse->setAutoDefault(false);
    m_separator = new QComboBox(this);
    m_separator->setObjectName(QStringLiteral("csvSeparator"));
    // Each item carries its separator's numeric value as data, which store() casts back, so the
    // order and wording of the items can change freely.
    m_separator->addItem(QStringLiteral("Точка с запятой (;)"), int(csv::Separator::Semicolon));
    m_separator->addItem(QStringLiteral("Запятая (,)"), int(csv::Separator::Comma));
    m_separator->addItem(QStringLiteral("Табуляция"), int(csv::Separator::Tab));
    // An unset separator counts as a semicolon. findData() returns -1 for a value not in the list,
    // and qMax turns that into the first item.
    m_separator->setCurrentIndex(
        qMax(0, m_separator->findData(int(request.separator.value_or(csv::Separator::Semicolon)))));

    auto* grid = new QGridLayout;
    auto* pathLabel = new QLabel(QStringLiteral("Файл"), this);
    pathLabel->setBuddy(m_path);
    auto* separatorLabel = new QLabel(QStringLiteral("Разделитель полей"), this);
    separatorLabel->setBuddy(m_separator);
    grid->addWidget(pathLabel, 0, 0, 1, 2);
    grid->addWidget(m_path, 1, 0);
    grid->addWidget(browse, 1, 1);
    grid->addWidget(separatorLabel, 2, 0, 1, 2);
    grid->addWidget(m_separator, 3, 0, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    auto* note = new QLabel(QStringLiteral("Записываются показанные записи итогового набора, "
                                           "первой строкой - названия полей. Кодировка UTF-8."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCsvExport::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCsvExport::reject);
    // chooseFile is looked up at the click, so a replacement assigned after construction takes
    // effect.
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
    if (m_path->text().isEmpty()) {
        showNotice(this, CsvDialogRequest::noFileMessage());
        m_path->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace lmx
