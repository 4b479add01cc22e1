#include "dialogs/CCsvImport.h"

#include "dialogs/CsvFileFields.h"
#include "platform/InputBudgets.h"
#include "platform/RegularFile.h"
#include "setops/CsvExchange.h"
#include "setops/CsvText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lmx {

namespace {

// Gives the wording for the summary line, in lower case because it stands inside a sentence.
QString separatorText(csv::Separator separator)
{
    switch (separator) {
    case csv::Separator::Comma:
        return QStringLiteral("запятая");
    case csv::Separator::Semicolon:
        return QStringLiteral("точка с запятой");
    case csv::Separator::Tab:
        return QStringLiteral("табуляция");
    }
    // Reached only by a value outside the enumerators; the summary then shows an empty separator
    // name.
    return {};
}

} // namespace

CCsvImport::CCsvImport(const CsvDialogRequest& request, QWidget* parent)
    : QDialog(parent), m_fieldNames(request.fieldNames)
{
    setWindowTitle(QStringLiteral("Импорт данных из CSV"));
    chooseFile = [](QWidget* owner, const QString& current) {
        return CsvFileFields::chooseFile(owner, current, false);
    };
    showNotice = &CsvFileFields::showNotice;

    const CsvFileFields fields = CsvFileFields::create(this, request.path, 420, true);
    m_path = fields.path;
    m_separator = fields.separator;
    if (request.separator)
        m_separator->setCurrentIndex(qMax(0, m_separator->findData(int(*request.separator))));
    QPushButton* browse = fields.browse;
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("csvSummary"));
    m_summary->setWordWrap(true);
    m_preview = new QTableWidget(this);
    m_preview->setObjectName(QStringLiteral("csvPreview"));
    m_preview->setAccessibleName(QStringLiteral("Первые строки файла"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setMinimumSize(640, 240);
    m_preview->verticalHeader()->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields.grid);
    layout->addWidget(m_summary);
    layout->addWidget(m_preview, 1);
    auto* note = new QLabel(
        QStringLiteral("Столбцы попадают в поля с теми же названиями, что в первой строке файла; "
                       "без такой строки - по порядку. Записи добавляются в конец итогового "
                       "набора."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCsvImport::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCsvImport::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = chooseFile(this, m_path->text());
        if (!chosen.isEmpty()) {
            m_path->setText(chosen);
            refreshPreview();
        }
    });
    connect(m_path, &QLineEdit::editingFinished, this, &CCsvImport::refreshPreview);
    connect(m_separator, &QComboBox::currentIndexChanged, this, &CCsvImport::refreshPreview);
    refreshPreview();
}

// Turns the box's item data back into a separator, with the -1 of the detection item becoming
// nullopt. Shared by the preview and store(), so both see the same choice.
std::optional<csv::Separator> CCsvImport::chosenSeparator() const
{
    const int chosen = m_separator->currentData().toInt();
    if (chosen < 0)
        return std::nullopt;
    return csv::Separator(char16_t(chosen));
}

void CCsvImport::refreshPreview()
{
    m_preview->clear();
    m_preview->setRowCount(0);
    m_preview->setColumnCount(0);
    const QString path = m_path->text();
    if (path.isEmpty()) {
        m_summary->setText(QStringLiteral("Выберите файл."));
        return;
    }
    const RegularFileRead file = readRegularFile(path, budget::kMaxCsvFileBytes);
    if (!file.ok()) {
        m_summary->setText(file.refused()
                               ? file.error
                               : QStringLiteral("Не удалось открыть файл: %1").arg(file.error));
        return;
    }
    const CsvImportPlan plan =
        planCsvImport(m_fieldNames, file.bytes, chosenSeparator(), kPreviewRecords);
    if (!plan.ok()) {
        m_summary->setText(QStringLiteral("Файл повреждён. %1").arg(plan.error));
        return;
    }
    m_summary->setText(QStringLiteral("Кодировка: %1. Разделитель: %2. %3")
                           .arg(plan.encoding == csv::Encoding::Utf8
                                    ? QStringLiteral("UTF-8")
                                    : QStringLiteral("Windows-1251"),
                                separatorText(plan.separator),
                                plan.hasHeader ? QStringLiteral("Первая строка - названия полей.")
                                               : QStringLiteral("Столбцы по порядку полей.")));
    if (plan.hasHeader && plan.columnFields.contains(-1)) {
        QStringList skipped;
        const QStringList& cells = plan.header;
        for (qsizetype c = 0; c < plan.columnFields.size() && c < cells.size(); ++c)
            if (plan.columnFields.at(c) < 0)
                skipped.append(cells.at(c));
        m_summary->setText(m_summary->text() + QStringLiteral(" Пропускаются столбцы без поля: %1.")
                                                   .arg(skipped.join(QStringLiteral(", "))));
    }
    // Only the fields some column fills, in the set's order.
    QList<int> shown;
    for (int f = 0; f < kFieldCount; ++f)
        if (plan.columnFields.contains(f))
            shown.append(f);
    QStringList headers;
    for (int f : shown)
        headers.append(f < m_fieldNames.size() ? m_fieldNames.at(f) : QString::number(f + 1));
    m_preview->setColumnCount(int(shown.size()));
    m_preview->setHorizontalHeaderLabels(headers);
    m_preview->setRowCount(int(plan.records.size()));
    for (int r = 0; r < plan.records.size(); ++r)
        for (int c = 0; c < shown.size(); ++c)
            m_preview->setItem(r, c, new QTableWidgetItem(plan.records.at(r)[size_t(shown.at(c))]));
    m_preview->resizeColumnsToContents();
}

// Detection is stored as an unset separator, even when the preview has already found one.
void CCsvImport::store(CsvDialogRequest& request) const
{
    request.path = m_path->text();
    request.separator = chosenSeparator();
}

void CCsvImport::accept()
{
    if (CsvFileFields::pathGiven(m_path, showNotice, this))
        QDialog::accept();
}

} // namespace lmx
