/*
 * Builds the Access database form shared by import and export, and checks its two boxes before it
 * closes. The boxes start from the request; the "..." button replaces the path through chooseFile,
 * and OK runs accept(), which gathers the boxes with store() into a temporary request and asks
 * that request what is wrong. A bad box leaves the dialog open with a notice. The caller's request
 * changes only when the caller runs store() on it.
 */
#include "dialogs/CDataImport.h"

#include "dialogs/DialogFolders.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace lmx {

// Delegates to the protected constructor with the import wording; all widgets are made there.
CDataImport::CDataImport(const AccessDialogRequest& request, QWidget* parent)
    : CDataImport(
          request,
          {QStringLiteral("Импорт данных из MS Access"),
           QStringLiteral("Таблица или запрос на выборку"),
           QStringLiteral(
               "ВНИМАНИЕ!  Выбранная таблица (или запрос) должна содержать не менее 10-и "
               "полей. Данные будут браться из первых 10-и полей. Если же в таблице менее 10-и "
               "полей, то нужно просто добавить любые поля с помощью конструктора MS Access."),
           QStringLiteral(
               "Кроме этого, если база данных защищена паролем, то на время импорта данных "
               "его нужно снять.")},
          parent)
{}

// Runs for both forms, so a change of layout or connections here reaches the export dialog too. Of
// the request only the kind is kept as a member; the path and the table name live in the boxes.
CDataImport::CDataImport(const AccessDialogRequest& request, const Texts& texts, QWidget* parent)
    : QDialog(parent), m_kind(request.kind())
{
    setWindowTitle(texts.title);
    // Both hooks must hold a callable: they are called without a check, and an empty std::function
    // throws.
    chooseFile = [](QWidget* owner, const QString& current) {
        QFileDialog dialog(owner, QStringLiteral("Выбор файла базы данных"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(
            {QStringLiteral("Базы данных MS Access (*.mdb)"), QStringLiteral("Все файлы (*.*)")});
        DialogFolders& folders = DialogFolders::instance();
        folders.prepare(dialog, FolderKind::AccessDatabase, current);
        return folders.exec(dialog, FolderKind::AccessDatabase);
    };
    showNotice = [](QWidget* owner, const QString& text) {
        QMessageBox::warning(owner, QStringLiteral("Lumarex"), text);
    };

    auto* grid = new QGridLayout;
    m_database = new QLineEdit(request.databasePath, this);
    m_database->setObjectName(QStringLiteral("edit1000"));
    m_database->setMinimumWidth(360);
    auto* browseButton = new QPushButton(QStringLiteral("..."), this);
    browseButton->setObjectName(QStringLiteral("button1002"));
    // Without this, "..." could act as the default button and take Enter typed in a box.
    browseButton->setAutoDefault(false);
    m_table = new QLineEdit(request.tableName, this);
    m_table->setObjectName(QStringLiteral("edit1004"));
    auto* databaseLabel = new QLabel(QStringLiteral("База данных (.mdb - файл)"), this);
    databaseLabel->setBuddy(m_database);
    auto* tableLabel = new QLabel(texts.tableLabel, this);
    tableLabel->setBuddy(m_table);
    grid->addWidget(databaseLabel, 0, 0, 1, 2);
    grid->addWidget(m_database, 1, 0);
    grid->addWidget(browseButton, 1, 1);
    grid->addWidget(tableLabel, 2, 0, 1, 2);
    grid->addWidget(m_table, 3, 0, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    for (const QString& text : {texts.note, texts.passwordNote}) {
        auto* note = new QLabel(text, this);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDataImport::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDataImport::reject);
    connect(browseButton, &QPushButton::clicked, this, &CDataImport::browse);
}

void CDataImport::browse()
{
    // An empty result means no choice was made, and the typed path stays.
    const QString chosen = chooseFile(this, m_database->text());
    if (!chosen.isEmpty())
        m_database->setText(chosen);
}

void CDataImport::store(AccessDialogRequest& request) const
{
    request.databasePath = m_database->text();
    request.tableName = m_table->text();
}

void CDataImport::accept()
{
    // Built with the kind of the original request, so the check sees the current box texts without
    // touching the caller's data.
    AccessDialogRequest values(m_kind);
    store(values);
    const auto box = values.invalidBox();
    if (box != AccessDialogRequest::Box::None) {
        // The focus moves after the notice returns; any result other than DatabasePath sends it to
        // the table box.
        showNotice(this, AccessDialogRequest::message(box));
        (box == AccessDialogRequest::Box::DatabasePath ? m_database : m_table)->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace lmx
