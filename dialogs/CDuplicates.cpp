#include "dialogs/CDuplicates.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lmx {

namespace {

// The path last: the longest, it is the one to scroll.
enum Column {
    NameColumn,
    BytesColumn,
    PixelsColumn,
    DateColumn,
    NoteColumn,
    PathColumn,
    ColumnCount
};

QString pixelsText(const QSize& pixels)
{
    return pixels.isEmpty() ? QStringLiteral("-")
                            : QStringLiteral("%1 x %2").arg(pixels.width()).arg(pixels.height());
}

QString shownName(const DuplicatesRequest::Entry& e)
{
    return e.name.isEmpty() ? QFileInfo(e.path).fileName() : e.name;
}

// What an entry shares with an earlier one of its group: one file, by one path or by another
// name of it; empty when nothing.
QString sameFileNote(const QList<DuplicatesRequest::Entry>& group, qsizetype at)
{
    const DuplicatesRequest::Entry& e = group.at(at);
    for (qsizetype k = 0; k < at; ++k) {
        const DuplicatesRequest::Entry& earlier = group.at(k);
        if (earlier.file != e.file || e.file < 0)
            continue;
        if (earlier.path == e.path)
            return QStringLiteral("тот же файл, что у записи «%1»").arg(shownName(earlier));
        return QStringLiteral("другое имя файла записи «%1» (жёсткая ссылка)")
            .arg(shownName(earlier));
    }
    return {};
}

QTreeWidgetItem* entryRow(const DuplicatesRequest::Entry& e, const QString& note)
{
    const QLocale locale;
    auto* item = new QTreeWidgetItem;
    item->setText(NameColumn, shownName(e));
    item->setText(NoteColumn, note);
    item->setText(PathColumn, QDir::toNativeSeparators(e.path));
    item->setToolTip(PathColumn, item->text(PathColumn));
    item->setText(BytesColumn, e.bytes < 0 ? QStringLiteral("-")
                                           : locale.formattedDataSize(
                                                 e.bytes, 1, QLocale::DataSizeTraditionalFormat));
    item->setTextAlignment(BytesColumn, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(PixelsColumn, pixelsText(e.pixels));
    item->setText(DateColumn, e.modified.isValid()
                                  ? locale.toString(e.modified, QStringLiteral("dd.MM.yyyy HH:mm"))
                                  : QStringLiteral("-"));
    if (!e.thumbnail.isNull())
        item->setIcon(NameColumn, QIcon(QPixmap::fromImage(e.thumbnail)));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(NameColumn, e.marked ? Qt::Checked : Qt::Unchecked);
    return item;
}

} // namespace

CDuplicates::CDuplicates(const DuplicatesRequest& request, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(request.title.isEmpty() ? QStringLiteral("Поиск дубликатов") : request.title);
    qsizetype entries = 0;
    bool sharedFiles = false;
    for (const auto& group : request.groups) {
        entries += group.size();
        for (qsizetype k = 0; k < group.size() && !sharedFiles; ++k)
            sharedFiles = !sameFileNote(group, k).isEmpty();
    }
    auto* intro = new QLabel(
        QStringLiteral("Найдено групп одинаковых изображений: %1, записей в них: %2. Первой в "
                       "группе стоит та, которую лучше оставить: самый старый файл или самое "
                       "большое изображение. Отметьте записи, которые нужно убрать из набора; "
                       "сами файлы остаются на диске.")
                .arg(request.groups.size())
                .arg(entries) +
            (sharedFiles
                 ? QStringLiteral(" Записи с примечанием указывают на тот же файл, что и другая "
                                  "запись группы: убрать их из набора можно, но в корзину файл "
                                  "не перемещается, пока в наборе остаётся другое его имя, - "
                                  "места на диске это не освободило бы.")
                 : QString()),
        this);
    intro->setWordWrap(true);

    m_groups = new QTreeWidget(this);
    m_groups->setObjectName(QStringLiteral("duplicateGroups"));
    m_groups->setAccessibleName(QStringLiteral("Группы дубликатов"));
    m_groups->setColumnCount(ColumnCount);
    m_groups->setHeaderLabels({QStringLiteral("Запись"), QStringLiteral("Размер"),
                               QStringLiteral("Точек"), QStringLiteral("Изменён"),
                               QStringLiteral("Примечание"), QStringLiteral("Файл")});
    m_groups->setIconSize(
        QSize(DuplicatesRequest::kThumbnailSide, DuplicatesRequest::kThumbnailSide));
    m_groups->setMinimumSize(720, 320);
    for (qsizetype g = 0; g < request.groups.size(); ++g) {
        const auto& group = request.groups.at(g);
        auto* head = new QTreeWidgetItem(m_groups);
        head->setText(NameColumn, QStringLiteral("Группа %1 (%2)").arg(g + 1).arg(group.size()));
        head->setFlags(Qt::ItemIsEnabled);
        head->setFirstColumnSpanned(true);
        for (qsizetype k = 0; k < group.size(); ++k)
            head->addChild(entryRow(group.at(k), sameFileNote(group, k)));
    }
    m_groups->expandAll();
    for (int c = 0; c < ColumnCount; ++c)
        m_groups->resizeColumnToContents(c);

    m_trash = new QCheckBox(QStringLiteral("Также переместить отмеченные файлы в корзину"), this);
    m_trash->setObjectName(QStringLiteral("moveToTrash"));
    m_trash->setChecked(request.moveToTrash);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(QStringLiteral("Убрать из набора"));
    connect(m_groups, &QTreeWidget::itemChanged, this, &CDuplicates::updateOk);
    updateOk();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_groups, 1);
    layout->addWidget(m_trash);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CDuplicates::updateOk()
{
    bool any = false;
    for (int g = 0; g < m_groups->topLevelItemCount() && !any; ++g) {
        const QTreeWidgetItem* head = m_groups->topLevelItem(g);
        for (int k = 0; k < head->childCount() && !any; ++k)
            any = head->child(k)->checkState(NameColumn) == Qt::Checked;
    }
    m_ok->setEnabled(any);
}

void CDuplicates::store(DuplicatesRequest& request) const
{
    for (int g = 0; g < m_groups->topLevelItemCount() && g < request.groups.size(); ++g) {
        const QTreeWidgetItem* head = m_groups->topLevelItem(g);
        auto& group = request.groups[g];
        for (int k = 0; k < head->childCount() && k < group.size(); ++k)
            group[k].marked = head->child(k)->checkState(NameColumn) == Qt::Checked;
    }
    request.moveToTrash = m_trash->isChecked();
}

} // namespace lmx
