/*
 * Shows the outcome of a search for moved pictures in three lists: found, ambiguous and not found.
 * Only the found rows have check boxes, and the OK button is enabled while at least one of them is
 * ticked. The constructor takes the ticks from request.chosen, and store() writes them back as one
 * flag per found row. The link between a flag and its record is the position alone, so the rows
 * must keep the order of request.found.
 */
#include "dialogs/CMovedImagesConfirm.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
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
    auto* intro = new QLabel(
        QStringLiteral("Поиск в папке %1 и во вложенных папках завершён.").arg(request.folder),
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
        // A row without an entry in chosen starts ticked. With three found rows and chosen holding
        // a single false, row 0 is unticked and rows 1 and 2 are ticked.
        const bool keep = k >= request.chosen.size() || request.chosen.at(k);
        item->setCheckState(0, keep ? Qt::Checked : Qt::Unchecked);
        rows.append(item);
    }
    m_found->addTopLevelItems(rows);

    m_ambiguous = makeList(QStringLiteral("ambiguousImages"),
                           {QStringLiteral("Запись"), QStringLiteral("Путь к изображению"),
                            QStringLiteral("Подходящие файлы")},
                           this);
    // Clears only the pointers; the items now belong to the tree they were added to. The same list
    // is then reused for the next tree.
    rows.clear();
    for (const MovedImagesConfirmRequest::Left& a : request.ambiguous) {
        // A single candidate can still be ambiguous when another record needs the same file, so
        // the text says so; several candidates are joined with semicolons.
        const QString files =
            a.candidates.size() == 1
                ? a.candidates.constFirst() + QStringLiteral(" (нужен и другой записи)")
                : a.candidates.join(QStringLiteral("; "));
        auto* item = new QTreeWidgetItem(QStringList{a.name, a.stored, files});
        // The tooltip puts each candidate on its own line, as the joined text can be very long.
        item->setToolTip(2, a.candidates.join(u'\n'));
        rows.append(item);
    }
    m_ambiguous->addTopLevelItems(rows);

    m_unfound = makeList(QStringLiteral("unfoundImages"),
                         {QStringLiteral("Запись"), QStringLiteral("Путь к изображению")}, this);
    rows.clear();
    for (const MovedImagesConfirmRequest::Left& u : request.unfound)
        rows.append(new QTreeWidgetItem(QStringList{u.name, u.stored}));
    m_unfound->addTopLevelItems(rows);

    // Whole paths, scrolled sideways, rather than paths cut at the dialog's edge.
    for (QTreeWidget* list : {m_found, m_ambiguous, m_unfound})
        for (int c = 0; c < list->columnCount(); ++c)
            list->resizeColumnToContents(c);

    // One below the other rather than in tabs: the user sees at once what stays as it is.
    auto* lists = new QVBoxLayout;
    // Adds a heading and its list to the column. The equal stretch of 1 shares the spare height
    // among the visible lists, and an empty section is hidden together with its heading, so it
    // takes no room.
    const auto addSection = [this, lists](const QString& heading, QTreeWidget* list) {
        auto* label = new QLabel(heading, this);
        label->setBuddy(list);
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
    addSection(QStringLiteral("Несколько подходящих файлов (%1): путь не меняется")
                   .arg(request.ambiguous.size()),
               m_ambiguous);
    addSection(QStringLiteral("Не найдены (%1)").arg(request.unfound.size()), m_unfound);
    // The found section is hidden in this case, so a sentence at the top explains why there is
    // nothing to tick.
    if (request.found.isEmpty())
        lists->insertWidget(
            0, new QLabel(QStringLiteral("Ни для одной записи не найден единственный подходящий "
                                         "файл."),
                          this));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(QStringLiteral("Изменить пути"));
    // With no rows the loop finds nothing and returns false, which leaves OK disabled when the
    // search found no single match.
    const auto anyChecked = [this] {
        for (int r = 0; r < m_found->topLevelItemCount(); ++r)
            if (m_found->topLevelItem(r)->checkState(0) == Qt::Checked)
                return true;
        return false;
    };
    // Set once by hand, because the connection below is made after the rows were filled and their
    // changes went unheard.
    m_ok->setEnabled(anyChecked());
    connect(m_found, &QTreeWidget::itemChanged, this,
            [this, anyChecked] { m_ok->setEnabled(anyChecked()); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(lists, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CMovedImagesConfirm::store(MovedImagesConfirmRequest& request) const
{
    // Emptied first, so that the result has exactly one flag per row whatever the request held
    // before.
    request.chosen.clear();
    for (int r = 0; r < m_found->topLevelItemCount(); ++r)
        request.chosen.append(m_found->topLevelItem(r)->checkState(0) == Qt::Checked);
}

} // namespace lmx
