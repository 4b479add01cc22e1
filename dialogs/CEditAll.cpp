#include "dialogs/CEditAll.h"

#include "dialogs/MultiLineEdit.h"
#include "dialogs/PreviewSquare.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace lmx {

CEditAll::CEditAll(const EditAllRequest& request, QWidget* parent)
    : QDialog(parent), m_values(request)
{
    setWindowTitle(QStringLiteral("Изменить данные изображений"));

    // One line per record: field 1 as the dialog opens; later edits do not change the lines.
    // A model-backed view, so 30000 records cost no widget items.
    m_lines = new QStringListModel(m_values.records.column(0), this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("1001"));
    m_list->setAccessibleName(QStringLiteral("Изображения"));
    m_list->setModel(m_lines);
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFixedSize(kPreviewSide, kPreviewTop - 10 - 6);
    m_preview = new PreviewSquare(kPreviewSide, this);
    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(m_list);
    left->addWidget(m_preview);
    left->addStretch();

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(3);
    m_rows.build(this, grid, 0, request.fieldNames, m_fields, m_exchange);
    grid->setColumnStretch(1, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1051"));
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("1052"));
    for (QPushButton* button : {ok, cancel}) {
        // Neither is the default button: Enter presses nothing.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* right = new QVBoxLayout;
    right->addLayout(grid);
    right->addStretch();
    right->addLayout(buttons);

    auto* columns = new QHBoxLayout(this);
    // The preview square stays at its place: (11, 200) in the dialog.
    columns->setContentsMargins(kPreviewLeft, 10, 11, 11);
    columns->addLayout(left);
    columns->addLayout(right, 1);

    // The boxes start empty; only the user's own changes are stored.
    m_exchange.load();
    for (int f = 0; f < kFieldCount; ++f) {
        if (auto* edit = qobject_cast<QLineEdit*>(m_rows.box(f)))
            connect(edit, &QLineEdit::textEdited, this, [this, f] { boxEdited(f); });
        else
            connect(static_cast<MultiLineEdit*>(m_rows.box(f)), &QPlainTextEdit::textChanged, this,
                    [this, f] { boxEdited(f); });
    }
    // A chosen line, not the current one: the view makes the first line current when it gets
    // the focus, which chooses nothing.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (!selected.indexes().isEmpty())
                    lineChosen(selected.indexes().first().row());
            });
    connect(ok, &QPushButton::clicked, this, &CEditAll::pressOk);
    connect(cancel, &QPushButton::clicked, this, &CEditAll::pressCancel);

    QList<QWidget*> order{m_list};
    order.append(m_rows.order());
    order << ok << cancel;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    m_list->setFocus();

    m_ask = [](QWidget* owner, const QString& text) {
        return QMessageBox::question(owner, QStringLiteral("Lumarex"), text,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
}

void CEditAll::lineChosen(int row)
{
    m_nothingSelected = false;
    m_preview->hideNoImage();
    m_position = row;
    // The record as this dialog run left it.
    m_fields = m_values.records.fields(row);
    m_preview->load(m_values.previewPath(row, m_fields[kFieldCount - 1]), m_values.setFilePath);
    m_loading = true;
    m_exchange.load();
    m_loading = false;
}

void CEditAll::boxEdited(int field)
{
    if (m_loading)
        return;
    if (m_nothingSelected) {
        // Shown for every change; the text stays in the box but is stored nowhere.
        ValueExchange::showMessage(this, QStringLiteral("Не выбрано изображение!"));
        return;
    }
    for (int f = 0; f < kFieldCount; ++f)
        m_fields[f] = m_rows.text(f);
    m_values.records.setField(field, m_position, m_fields[field]);
}

void CEditAll::pressOk()
{
    if (m_exchange.save())
        done(QDialog::Accepted);
}

void CEditAll::pressCancel()
{
    if (m_ask(this, QStringLiteral("Вы действительно хотите отказаться от изменений?")))
        done(QDialog::Rejected);
}

void CEditAll::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CEditAll::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void CEditAll::store(EditAllRequest& request) const
{
    request.records = m_values.records;
}

} // namespace lmx
