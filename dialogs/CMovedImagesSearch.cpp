#include "dialogs/CMovedImagesSearch.h"

#include "dialogs/DialogFolders.h"
#include "platform/FileNameBytes.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lmx {

CMovedImagesSearch::CMovedImagesSearch(const MovedImagesSearchRequest& request, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Поиск перемещённых изображений"));
    chooseFolder = [](QWidget* owner, const QString& current) {
        // The pictures are looked for where pictures live: the directory bar's kind.
        return DialogFolders::instance().chooseDirectory(owner, QStringLiteral("Папка для поиска"),
                                                         FolderKind::PictureDirectory, current);
    };
    showNotice = [](QWidget* owner, const QString& text) {
        QMessageBox::warning(owner, QStringLiteral("Lumarex"), text);
    };

    auto* intro = new QLabel(QStringLiteral("Не найдены изображения записей итогового набора: %1.")
                                 .arg(request.missing.size()),
                             this);
    m_missing = new QTreeWidget(this);
    m_missing->setObjectName(QStringLiteral("missingImages"));
    m_missing->setAccessibleName(intro->text());
    m_missing->setRootIsDecorated(false);
    m_missing->setUniformRowHeights(true);
    m_missing->setHeaderLabels({QStringLiteral("Запись"), QStringLiteral("Путь к изображению")});
    QList<QTreeWidgetItem*> rows;
    rows.reserve(request.missing.size());
    for (const MovedImagesSearchRequest::Row& row : request.missing)
        rows.append(new QTreeWidgetItem(QStringList{row.name, displayedFileName(row.stored)}));
    m_missing->addTopLevelItems(rows);
    // Whole paths, scrolled sideways, rather than paths cut at the dialog's edge.
    m_missing->header()->setStretchLastSection(false);
    for (int c = 0; c < m_missing->columnCount(); ++c)
        m_missing->resizeColumnToContents(c);
    m_missing->setMinimumSize(560, 220);

    m_folder = new QLineEdit(request.folder, this);
    m_folder->setObjectName(QStringLiteral("searchFolder"));
    auto* folderLabel = new QLabel(
        QStringLiteral("Искать файлы с теми же именами в папке и во всех вложенных папках:"), this);
    folderLabel->setBuddy(m_folder);
    auto* browse = new QPushButton(QStringLiteral("Обзор..."), this);
    browse->setAutoDefault(false);
    auto* grid = new QGridLayout;
    grid->addWidget(folderLabel, 0, 0, 1, 2);
    grid->addWidget(m_folder, 1, 0);
    grid->addWidget(browse, 1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Искать"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_missing);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMovedImagesSearch::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMovedImagesSearch::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = chooseFolder(this, m_folder->text());
        if (!chosen.isEmpty())
            m_folder->setText(chosen);
    });
}

void CMovedImagesSearch::store(MovedImagesSearchRequest& request) const
{
    request.folder = m_folder->text();
}

void CMovedImagesSearch::accept()
{
    const QString folder = m_folder->text();
    // isDir() is false for a missing path and also for a plain file, so the path of a picture is
    // refused just like a mistyped folder. The dialog stays open with the focus back in the box.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        showNotice(this, MovedImagesSearchRequest::noFolderMessage(folder));
        m_folder->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace lmx
