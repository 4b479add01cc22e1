#include "dialogs/CMovedImagesConfirm.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lmx {

namespace {

QTreeWidget* makeList(const QString& objectName, const QStringList& headers, QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(objectName);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHeaderLabels(headers);
    list->header()->resizeSection(0, 140);
    list->setMinimumSize(640, 240);
    return list;
}

} // namespace

CMovedImagesConfirm::CMovedImagesConfirm(const MovedImagesConfirmRequest& request, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Поиск перемещённых изображений"));
    auto* intro =
        new QLabel(QStringLiteral("Поиск в папке %1 завершён. Новые пути будут записаны отмеченным "
                                  "записям; записи с несколькими подходящими файлами и ненайденные "
                                  "останутся как есть.")
                       .arg(request.folder),
                   this);
    intro->setWordWrap(true);

    m_found = makeList(
        QStringLiteral("foundImages"),
        {QStringLiteral("Запись"), QStringLiteral("Прежний путь"), QStringLiteral("Новый путь")},
        this);
    QList<QTreeWidgetItem*> rows;
    for (qsizetype k = 0; k < request.found.size(); ++k) {
        const MovedImagesConfirmRequest::Found& f = request.found.at(k);
        auto* item = new QTreeWidgetItem(QStringList{f.name, f.stored, f.newStored});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool keep = k >= request.chosen.size() || request.chosen.at(k);
        item->setCheckState(0, keep ? Qt::Checked : Qt::Unchecked);
        rows.append(item);
    }
    m_found->addTopLevelItems(rows);
    m_found->header()->resizeSection(1, 240);

    m_ambiguous = makeList(QStringLiteral("ambiguousImages"),
                           {QStringLiteral("Запись"), QStringLiteral("Путь к изображению"),
                            QStringLiteral("Подходящие файлы")},
                           this);
    rows.clear();
    for (const MovedImagesConfirmRequest::Left& a : request.ambiguous) {
        const QString files =
            a.candidates.size() == 1
                ? a.candidates.constFirst() + QStringLiteral(" (нужен и другой записи)")
                : a.candidates.join(QStringLiteral("; "));
        auto* item = new QTreeWidgetItem(QStringList{a.name, a.stored, files});
        item->setToolTip(2, a.candidates.join(u'\n'));
        rows.append(item);
    }
    m_ambiguous->addTopLevelItems(rows);
    m_ambiguous->header()->resizeSection(1, 240);

    m_unfound = makeList(QStringLiteral("unfoundImages"),
                         {QStringLiteral("Запись"), QStringLiteral("Путь к изображению")}, this);
    rows.clear();
    for (const MovedImagesConfirmRequest::Left& u : request.unfound)
        rows.append(new QTreeWidgetItem(QStringList{u.name, u.stored}));
    m_unfound->addTopLevelItems(rows);

    auto* tabs = new QTabWidget(this);
    tabs->addTab(m_found, QStringLiteral("Найдены (%1)").arg(request.found.size()));
    tabs->addTab(m_ambiguous,
                 QStringLiteral("Несколько подходящих файлов (%1)").arg(request.ambiguous.size()));
    tabs->addTab(m_unfound, QStringLiteral("Не найдены (%1)").arg(request.unfound.size()));
    if (request.found.isEmpty())
        tabs->setCurrentWidget(request.ambiguous.isEmpty() ? m_unfound : m_ambiguous);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(QStringLiteral("Изменить пути"));
    const auto anyChecked = [this] {
        for (int r = 0; r < m_found->topLevelItemCount(); ++r)
            if (m_found->topLevelItem(r)->checkState(0) == Qt::Checked)
                return true;
        return false;
    };
    m_ok->setEnabled(anyChecked());
    connect(m_found, &QTreeWidget::itemChanged, this,
            [this, anyChecked] { m_ok->setEnabled(anyChecked()); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CMovedImagesConfirm::store(MovedImagesConfirmRequest& request) const
{
    request.chosen.clear();
    for (int r = 0; r < m_found->topLevelItemCount(); ++r)
        request.chosen.append(m_found->topLevelItem(r)->checkState(0) == Qt::Checked);
}

} // namespace lmx
