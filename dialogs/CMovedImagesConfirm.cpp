#include "dialogs/CMovedImagesConfirm.h"
#include "platform/FileNameBytes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace lmx {

namespace {

QTreeWidget* makeList(const QString& objectName, const QStringList& headers, QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(objectName);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHeaderLabels(headers);
    // A stretched last column would be fitted to the view; without stretching, columns can grow
    // past it and be scrolled.
    list->header()->setStretchLastSection(false);
    list->setMinimumSize(640, 120);
    return list;
}

} // namespace

CMovedImagesConfirm::CMovedImagesConfirm(const MovedImagesConfirmRequest& request, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Поиск перемещённых изображений"));
    auto* intro = new QLabel(QStringLiteral("Поиск в папке %1 и во вложенных папках завершён.")
                                 .arg(displayedFileName(request.folder)),
                             this);
    intro->setWordWrap(true);

    m_found = makeList(
        QStringLiteral("foundImages"),
        {QStringLiteral("Запись"), QStringLiteral("Прежний путь"), QStringLiteral("Новый путь")},
        this);
    QList<QTreeWidgetItem*> rows;
    for (qsizetype k = 0; k < request.found.size(); ++k) {
        const MovedImagesConfirmRequest::Found& f = request.found.at(k);
        auto* item = new QTreeWidgetItem(
            QStringList{f.name, displayedFileName(f.stored), displayedFileName(f.newStored)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool keep = k >= request.chosen.size() || request.chosen.at(k);
        item->setCheckState(0, keep ? Qt::Checked : Qt::Unchecked);
        rows.append(item);
    }
    m_found->addTopLevelItems(rows);

    m_ambiguous = makeList(QStringLiteral("ambiguousImages"),
                           {QStringLiteral("Запись"), QStringLiteral("Путь к изображению"),
                            QStringLiteral("Подходящие файлы")},
                           this);
    rows.clear();
    for (const MovedImagesConfirmRequest::Left& a : request.ambiguous) {
        QStringList shown;
        for (const QString& candidate : a.candidates)
            shown.append(displayedFileName(candidate));
        auto* item = new QTreeWidgetItem(QStringList{a.name, displayedFileName(a.stored)});
        item->setToolTip(2, shown.join(u'\n'));
        rows.append(item);
    }
    m_ambiguous->addTopLevelItems(rows);
    // Each record's files to pick from by hand; none picked keeps its path.
    for (qsizetype k = 0; k < request.ambiguous.size(); ++k) {
        const MovedImagesConfirmRequest::Left& a = request.ambiguous.at(k);
        auto* pick = new QComboBox(m_ambiguous);
        pick->setAccessibleName(QStringLiteral("Файл для записи %1").arg(a.name));
        pick->addItem(a.candidates.size() == 1
                          ? QStringLiteral("Не менять (файл подходит и другой записи)")
                          : QStringLiteral("Не менять путь"));
        for (const QString& candidate : a.candidates)
            pick->addItem(displayedFileName(candidate));
        pick->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        const int picked = k < request.picked.size() ? request.picked.at(k) : -1;
        pick->setCurrentIndex(picked >= 0 && picked < a.candidates.size() ? picked + 1 : 0);
        m_ambiguous->setItemWidget(m_ambiguous->topLevelItem(int(k)), 2, pick);
        m_picks.append(pick);
    }

    m_unfound = makeList(QStringLiteral("unfoundImages"),
                         {QStringLiteral("Запись"), QStringLiteral("Путь к изображению")}, this);
    rows.clear();
    for (const MovedImagesConfirmRequest::Left& u : request.unfound)
        rows.append(new QTreeWidgetItem(QStringList{u.name, displayedFileName(u.stored)}));
    m_unfound->addTopLevelItems(rows);

    // Whole paths, scrolled sideways, rather than paths cut at the dialog's edge.
    for (QTreeWidget* list : {m_found, m_ambiguous, m_unfound})
        for (int c = 0; c < list->columnCount(); ++c)
            list->resizeColumnToContents(c);

    // One below the other rather than in tabs: the user sees at once what stays as it is.
    auto* lists = new QVBoxLayout;
    const auto addSection = [this, lists](const QString& heading, QTreeWidget* list) {
        auto* label = new QLabel(heading, this);
        label->setBuddy(list);
        // An item view takes its accessible name from itself, not from a buddy.
        list->setAccessibleName(heading);
        lists->addWidget(label);
        lists->addWidget(list, 1);
        if (list->topLevelItemCount() == 0) {
            label->hide();
            list->hide();
        }
    };
    addSection(QStringLiteral("Найдены (%1): новый путь будет записан отмеченным записям")
                   .arg(request.found.size()),
               m_found);
    addSection(QStringLiteral("Несколько подходящих файлов (%1): выберите файл или оставьте путь")
                   .arg(request.ambiguous.size()),
               m_ambiguous);
    addSection(QStringLiteral("Не найдены (%1)").arg(request.unfound.size()), m_unfound);
    if (request.found.isEmpty())
        lists->insertWidget(
            0, new QLabel(QStringLiteral("Ни для одной записи не найден единственный подходящий "
                                         "файл."),
                          this));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(QStringLiteral("Изменить пути"));
    const auto anyChange = [this] {
        for (int r = 0; r < m_found->topLevelItemCount(); ++r)
            if (m_found->topLevelItem(r)->checkState(0) == Qt::Checked)
                return true;
        return std::any_of(m_picks.cbegin(), m_picks.cend(),
                           [](const QComboBox* pick) { return pick->currentIndex() > 0; });
    };
    m_ok->setEnabled(anyChange());
    connect(m_found, &QTreeWidget::itemChanged, this,
            [this, anyChange] { m_ok->setEnabled(anyChange()); });
    for (QComboBox* pick : std::as_const(m_picks))
        connect(pick, &QComboBox::currentIndexChanged, this,
                [this, anyChange] { m_ok->setEnabled(anyChange()); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(lists, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CMovedImagesConfirm::store(MovedImagesConfirmRequest& request) const
{
    request.chosen.clear();
    for (int r = 0; r < m_found->topLevelItemCount(); ++r)
        request.chosen.append(m_found->topLevelItem(r)->checkState(0) == Qt::Checked);
    request.picked.clear();
    for (const QComboBox* pick : m_picks)
        request.picked.append(pick->currentIndex() - 1);
}

} // namespace lmx
