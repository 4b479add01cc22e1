#include "dialogs/CsvFileFields.h"

#include "dialogs/DialogFolders.h"
#include "setops/CsvDialogRequest.h"
#include "setops/CsvText.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace lmx {

CsvFileFields CsvFileFields::create(QWidget* owner, const QString& path, int minimumPathWidth,
                                    bool offerDetection)
{
    CsvFileFields f;
    f.path = new QLineEdit(path, owner);
    f.path->setObjectName(QStringLiteral("csvPath"));
    f.path->setMinimumWidth(minimumPathWidth);
    f.browse = new QPushButton(QStringLiteral("..."), owner);
    f.browse->setAutoDefault(false);
    f.separator = new QComboBox(owner);
    f.separator->setObjectName(QStringLiteral("csvSeparator"));
    if (offerDetection)
        f.separator->addItem(QStringLiteral("Определить по файлу"), -1);
    f.separator->addItem(QStringLiteral("Точка с запятой (;)"), int(csv::Separator::Semicolon));
    f.separator->addItem(QStringLiteral("Запятая (,)"), int(csv::Separator::Comma));
    f.separator->addItem(QStringLiteral("Табуляция"), int(csv::Separator::Tab));

    f.grid = new QGridLayout;
    auto* pathLabel = new QLabel(QStringLiteral("Файл"), owner);
    pathLabel->setBuddy(f.path);
    auto* separatorLabel = new QLabel(QStringLiteral("Разделитель полей"), owner);
    separatorLabel->setBuddy(f.separator);
    f.grid->addWidget(pathLabel, 0, 0, 1, 2);
    f.grid->addWidget(f.path, 1, 0);
    f.grid->addWidget(f.browse, 1, 1);
    f.grid->addWidget(separatorLabel, 2, 0, 1, 2);
    f.grid->addWidget(f.separator, 3, 0, 1, 2);
    return f;
}

QString CsvFileFields::chooseFile(QWidget* owner, const QString& current, bool forWriting)
{
    QFileDialog dialog(owner, QStringLiteral("Выбор файла CSV"));
    if (forWriting) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        dialog.setNameFilters(
            {QStringLiteral("Файлы CSV (*.csv)"), QStringLiteral("Все файлы (*)")});
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(
            {QStringLiteral("Файлы CSV (*.csv *.txt)"), QStringLiteral("Все файлы (*)")});
    }
    DialogFolders& folders = DialogFolders::instance();
    folders.prepare(dialog, FolderKind::CsvFile, current);
    return folders.exec(dialog, FolderKind::CsvFile);
}

bool CsvFileFields::pathGiven(QLineEdit* path,
                              const std::function<void(QWidget*, const QString&)>& notice,
                              QWidget* owner)
{
    if (!path->text().isEmpty())
        return true;
    notice(owner, CsvDialogRequest::noFileMessage());
    path->setFocus();
    return false;
}

void CsvFileFields::showNotice(QWidget* owner, const QString& text)
{
    QMessageBox::warning(owner, QStringLiteral("Lumarex"), text);
}

} // namespace lmx
