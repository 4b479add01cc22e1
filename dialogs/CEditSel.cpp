#include "dialogs/CEditSel.h"

#include "dialogs/DialogFolders.h"
#include "dialogs/DialogNotice.h"
#include "dialogs/PreviewSquare.h"
#include "platform/ImagePath.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lmx {

CEditSel::CEditSel(const EditSelRequest& request, QWidget* parent)
    : QDialog(parent), m_values(request)
{
    setWindowTitle(QStringLiteral("Изменить выделенное"));

    // Left column: the preview, the facts of the file and the index key.
    m_preview = new PreviewSquare(kPreviewSide, this);
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(m_preview);
    left->addSpacing(8);
    const QString factLabels[6] = {QStringLiteral("Размер изображения"),
                                   QStringLiteral("Глубина цвета"),
                                   QStringLiteral("Размер файла"),
                                   QStringLiteral("Дата создания файла"),
                                   QStringLiteral("Дата последнего изменения"),
                                   QStringLiteral("Дата последнего открытия")};
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(factLabels[i], this);
        left->addWidget(label);
        m_facts[i] = new QLineEdit(this);
        label->setBuddy(m_facts[i]);
        m_facts[i]->setObjectName(QString::number(1014 + i));
        m_facts[i]->setReadOnly(true);
        auto* indented = new QHBoxLayout;
        indented->addSpacing(20);
        indented->addWidget(m_facts[i]);
        left->addLayout(indented);
    }
    auto* key =
        new QLineEdit(request.indexKey.isEmpty() ? QStringLiteral("-") : request.indexKey, this);
    key->setObjectName(QStringLiteral("1020"));
    key->setReadOnly(true);
    key->setAlignment(Qt::AlignRight);
    key->setFixedWidth(key->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 10);
    auto* keyRow = new QHBoxLayout;
    auto* keyLabel = new QLabel(QStringLiteral("Индекс в наборе"), this);
    keyLabel->setBuddy(key);
    keyRow->addWidget(keyLabel);
    keyRow->addWidget(key);
    keyRow->addStretch();
    left->addSpacing(6);
    left->addLayout(keyRow);
    left->addStretch();

    // Right column: the thirteen field rows, "..." beside field 13, then the buttons.
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(3);
    m_rows.build(this, grid, 0, request.fieldNames, m_values.fields, m_exchange);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("1021"));
    browse->setAutoDefault(false);
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    grid->addWidget(browse, kFieldCount - 1, 2);
    grid->setColumnStretch(1, 1);
    QDialogButtonBox* buttons = makeOkCancelButtons(this);
    buttons->setCenterButtons(true);
    auto* right = new QVBoxLayout;
    right->addLayout(grid);
    right->addStretch();
    right->addWidget(buttons);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    auto* columns = new QHBoxLayout(this);
    // The preview square stays at its place: (11, 10) in the dialog.
    columns->setContentsMargins(kPreviewLeft, kPreviewTop, 11, 11);
    columns->addLayout(left);
    columns->addWidget(separator);
    columns->addLayout(right, 1);

    connect(buttons, &QDialogButtonBox::accepted, this, &CEditSel::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &CEditSel::chooseFile);
    connect(m_preview, &PreviewSquare::loaded, this, [this](bool, const FileFactTexts& facts) {
        const QString texts[6] = {facts.size,    facts.depth,     facts.fileSize,
                                  facts.created, facts.lastWrite, facts.lastAccess};
        for (int i = 0; i < 6; ++i)
            m_facts[i]->setText(texts[i]);
    });

    m_exchange.load();
    QList<QWidget*> order = m_rows.order();
    order << browse;
    for (QLineEdit* fact : m_facts)
        order << fact;
    order << key << buttons->findChild<QPushButton*>(QStringLiteral("IDOK"))
          << buttons->findChild<QPushButton*>(QStringLiteral("IDCANCEL"));
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    m_rows.box(0)->setFocus();

    // Loaded once, from field 13 as the dialog opens; "..." does not reload it.
    m_preview->load(request.previewPath(), request.setFilePath);

    m_chooseFile = [this, setFile = request.setFilePath](QWidget* owner) {
        QFileDialog dialog(owner, QStringLiteral("Выбор файла изображения"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QStringLiteral("Все файлы изображений (*)"));
        dialog.setOption(QFileDialog::ReadOnly, false);
        // Where the record's picture is now, as the panes find it.
        const QString stored = static_cast<QLineEdit*>(m_rows.box(kFieldCount - 1))->text();
        DialogFolders& folders = DialogFolders::instance();
        folders.prepare(dialog, FolderKind::Picture,
                        stored.trimmed().isEmpty() ? QString() : resolveImagePath(stored, setFile));
        return folders.exec(dialog, FolderKind::Picture);
    };
}

// With pathMode 1, prefix "pics\" and the chosen file "D:\scans\a.jpg", the box gets "pics\a.jpg":
// the chosen folder is dropped and nothing is put between prefix and name. In other modes it gets
// the full path with native separators.
void CEditSel::chooseFile()
{
    const QString chosen = m_chooseFile(this);
    if (chosen.isEmpty())
        return;
    // In relative mode the prefix and the bare file name, else the full path.
    const QString value = m_values.pathMode == 1
                              ? m_values.prefix + QFileInfo(chosen).fileName()
                              : QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath());
    // The cast is unchecked and relies on build() making the last field's box a QLineEdit.
    auto* box = static_cast<QLineEdit*>(m_rows.box(kFieldCount - 1));
    ValueExchange::putText(box, value, ValueExchange::Unlimited);
}

void CEditSel::accept()
{
    if (m_exchange.save())
        QDialog::accept();
}

void CEditSel::store(EditSelRequest& request) const
{
    request.fields = m_values.fields;
}

} // namespace lmx
