/*
 * Lets the user choose a printer or a PDF file, a paper size and an orientation, without touching
 * the print system itself. The printer list carries one extra last entry for the file, and that
 * position is what tells the two cases apart everywhere. Each change of printer runs
 * printerChosen(), which refills the paper list and m_paperSizes together. choice() turns the
 * state of the controls into a PrintSetupChoice.
 */
#include "dialogs/CPrintSetup.h"

#include "dialogs/DialogNotice.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace lmx {
namespace {

// Adds the suffix only where there is none: "report" becomes "report.pdf", while "report.txt"
// stays as it is. An empty path stays empty, so it can still be told from a real name.
QString withPdfSuffix(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".pdf");
}

// The system may name a documents folder that does not exist, or none at all; the home folder then
// takes its place.
QString suggestedFile()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("Lumarex.pdf"));
}

// Compares by dimensions, not by name, so a printer's own name for A4 still matches QPageSize::A4.
// Returns the first match, or -1.
qsizetype indexOfSize(const QList<QPageSize>& sizes, const QPageSize& size)
{
    for (qsizetype i = 0; i < sizes.size(); ++i)
        if (sizes[i].isEquivalentTo(size))
            return i;
    return -1;
}

} // namespace

// Also stands in for a printer that reports no paper sizes, so this list must not be empty.
QList<QPageSize> CPrintSetup::pdfPageSizes()
{
    QList<QPageSize> sizes;
    for (QPageSize::PageSizeId id : {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5,
                                     QPageSize::Letter, QPageSize::Legal})
        sizes.append(QPageSize(id));
    return sizes;
}

CPrintSetup::CPrintSetup(const QList<PrintSetupPrinter>& printers, const PrintSetupChoice& current,
                         QWidget* parent)
    : QDialog(parent), m_printers(printers)
{
    setWindowTitle(QStringLiteral("Настройка печати"));

    m_printer = new QComboBox(this);
    m_printer->setObjectName(QStringLiteral("printer"));
    for (const PrintSetupPrinter& p : m_printers)
        m_printer->addItem(p.name);
    // Must stay last: rows below m_printers.size() are indexes into m_printers, and with two
    // printers the file entry is row 2.
    m_printer->addItem(fileEntryText());
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("description"));
    m_location = new QLabel(this);
    m_location->setObjectName(QStringLiteral("location"));
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("file"));
    m_file->setMinimumWidth(m_file->fontMetrics().horizontalAdvance(u'x') * 36);
    // Filled in even when a printer is chosen, so that a name is ready if the user switches to the
    // file entry.
    m_file->setText(current.outputFile.isEmpty() ? suggestedFile() : current.outputFile);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setObjectName(QStringLiteral("browse"));
    m_browse->setFixedWidth(m_browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browse);

    auto* printerGroup = new QGroupBox(QStringLiteral("Принтер"), this);
    auto* printerForm = new QFormLayout(printerGroup);
    printerForm->addRow(QStringLiteral("Имя:"), m_printer);
    printerForm->addRow(QStringLiteral("Описание:"), m_description);
    printerForm->addRow(QStringLiteral("Размещение:"), m_location);
    printerForm->addRow(QStringLiteral("Файл:"), fileRow);

    m_paper = new QComboBox(this);
    m_paper->setObjectName(QStringLiteral("paper"));
    auto* paperGroup = new QGroupBox(QStringLiteral("Бумага"), this);
    auto* paperForm = new QFormLayout(paperGroup);
    paperForm->addRow(QStringLiteral("Размер:"), m_paper);

    m_portrait = new QRadioButton(QStringLiteral("Книжная"), this);
    m_portrait->setObjectName(QStringLiteral("portrait"));
    m_landscape = new QRadioButton(QStringLiteral("Альбомная"), this);
    m_landscape->setObjectName(QStringLiteral("landscape"));
    auto* orientationGroup = new QGroupBox(QStringLiteral("Ориентация"), this);
    auto* orientationLayout = new QVBoxLayout(orientationGroup);
    orientationLayout->addWidget(m_portrait);
    orientationLayout->addWidget(m_landscape);
    (current.orientation == QPageLayout::Landscape ? m_landscape : m_portrait)->setChecked(true);

    auto* lower = new QHBoxLayout;
    lower->addWidget(paperGroup, 1);
    lower->addWidget(orientationGroup);

    QDialogButtonBox* buttons = makeOkCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPrintSetup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printerGroup);
    layout->addLayout(lower);
    layout->addWidget(buttons);

    // The printer of the run when it is still there, else the system's default, else a file.
    int chosen = -1;
    // A printer name takes precedence over a file name. If that printer is gone, chosen stays -1
    // and the search for the default below goes on; the remembered file does not come into it.
    if (!current.printerName.isEmpty()) {
        for (int i = 0; i < m_printers.size(); ++i)
            if (m_printers[i].name == current.printerName)
                chosen = i;
    } else if (!current.outputFile.isEmpty()) {
        chosen = int(m_printers.size());
    }
    for (int i = 0; chosen < 0 && i < m_printers.size(); ++i)
        if (m_printers[i].isDefault)
            chosen = i;
    // No default either: the row after the last printer is the file entry, which is row 0 when
    // there are no printers.
    if (chosen < 0)
        chosen = m_printers.isEmpty() ? 0 : int(m_printers.size());
    m_printer->setCurrentIndex(chosen);
    // Called by hand because the signal is connected only further down. It has to run before the
    // paper of the run is looked up, since it fills m_paperSizes and picks a paper of its own.
    printerChosen(chosen);
    // The paper of the run, when the chosen printer has it.
    if (const qsizetype i = indexOfSize(m_paperSizes, current.pageSize); i >= 0)
        m_paper->setCurrentIndex(int(i));

    connect(m_printer, &QComboBox::currentIndexChanged, this, &CPrintSetup::printerChosen);
    connect(m_browse, &QPushButton::clicked, this, &CPrintSetup::browseFile);
}

bool CPrintSetup::fileChosen() const
{
    return m_printer->currentIndex() >= m_printers.size();
}

// Brings the file controls, the description and the paper list in line with the chosen row. The
// file box and its button work only for the file entry.
void CPrintSetup::printerChosen(int index)
{
    const bool file = index < 0 || index >= m_printers.size();
    m_file->setEnabled(file);
    m_browse->setEnabled(file);
    QList<QPageSize> sizes;
    QPageSize preferred(QPageSize::A4);
    if (file) {
        m_description->setText(QStringLiteral("Документ PDF"));
        m_location->clear();
        sizes = pdfPageSizes();
    } else {
        const PrintSetupPrinter& p = m_printers[index];
        m_description->setText(p.description);
        m_location->setText(p.location);
        sizes = p.pageSizes;
        if (p.defaultPageSize.isValid())
            preferred = p.defaultPageSize;
    }
    if (sizes.isEmpty())
        sizes = pdfPageSizes();
    // The paper chosen so far stays when the new printer has it.
    const QString before = m_paper->currentText();
    m_paper->clear();
    for (const QPageSize& size : std::as_const(sizes))
        m_paper->addItem(size.name());
    // The earlier paper is looked up by its shown name. Failing that the preferred size is taken,
    // and failing that row 0: for a list of A5 and Letter with A4 preferred, indexOfSize() gives
    // -1, and max() turns it into 0, A5.
    int keep = m_paper->findText(before);
    if (keep < 0)
        keep = int(std::max<qsizetype>(0, indexOfSize(sizes, preferred)));
    m_paper->setCurrentIndex(keep);
    // Row i of the paper box must match m_paperSizes[i], because choice() uses the row as an index
    // into this list.
    m_paperSizes = sizes;
}

// A cancelled file dialog returns an empty string, and the name already in the box is kept.
void CPrintSetup::browseFile()
{
    const QString chosen = QFileDialog::getSaveFileName(this, fileEntryText(), m_file->text(),
                                                        QStringLiteral("PDF (*.pdf)"));
    if (!chosen.isEmpty())
        m_file->setText(withPdfSuffix(chosen));
}

// Blanks alone count as no name. With a printer chosen the file box is ignored, whatever it holds.
void CPrintSetup::accept()
{
    if (fileChosen() && m_file->text().trimmed().isEmpty()) {
        showDialogNotice(this, QStringLiteral("Укажите имя файла PDF."));
        m_file->setFocus();
        return;
    }
    QDialog::accept();
}

// Fills either outputFile or printerName, so an empty printerName means a PDF file.
PrintSetupChoice CPrintSetup::choice() const
{
    PrintSetupChoice c;
    if (fileChosen()) {
        // A relative name is resolved against the current directory: "out" typed while in
        // /home/user gives /home/user/out.pdf.
        const QString typed = QDir::fromNativeSeparators(m_file->text().trimmed());
        c.outputFile =
            typed.isEmpty() ? QString() : QFileInfo(withPdfSuffix(typed)).absoluteFilePath();
    } else {
        c.printerName = m_printers[m_printer->currentIndex()].name;
    }
    // Without a valid row the page size keeps the A4 default of PrintSetupChoice.
    const int paper = m_paper->currentIndex();
    if (paper >= 0 && paper < m_paperSizes.size())
        c.pageSize = m_paperSizes[paper];
    c.orientation = m_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return c;
}

} // namespace lmx
