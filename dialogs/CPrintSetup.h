#pragma once

#include <QDialog>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lmx {

// A printer the print setup offers, as the print system describes it.
struct PrintSetupPrinter
{
    QString name;
    QString description;
    QString location;
    bool isDefault = false;
    QList<QPageSize> pageSizes;
    QPageSize defaultPageSize;
};

// What the print setup chooses: a printer, or a PDF file when printerName is empty.
struct PrintSetupChoice
{
    QString printerName;
    QString outputFile;
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;

    bool operator==(const PrintSetupChoice&) const = default;
};

// The print setup of the program's run: printer (or "Print to File" as PDF), paper size and
// orientation. Works on plain values; the caller reads the printers and applies the choice.
class CPrintSetup : public QDialog
{
    Q_OBJECT
public:
    CPrintSetup(const QList<PrintSetupPrinter>& printers, const PrintSetupChoice& current,
                QWidget* parent = nullptr);

    PrintSetupChoice choice() const;

    static QString fileEntryText() { return QStringLiteral("Печать в файл (PDF)"); }
    // The paper sizes offered for a PDF file.
    static QList<QPageSize> pdfPageSizes();

    void accept() override;

private:
    void printerChosen(int index);
    void browseFile();
    bool fileChosen() const;

    QList<PrintSetupPrinter> m_printers;
    QComboBox* m_printer = nullptr;
    QLabel* m_description = nullptr;
    QLabel* m_location = nullptr;
    QLineEdit* m_file = nullptr;
    QPushButton* m_browse = nullptr;
    QComboBox* m_paper = nullptr;
    QList<QPageSize> m_paperSizes;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
};

} // namespace lmx
