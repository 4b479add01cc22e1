#pragma once

#include "setops/CsvDialogRequest.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace lmx {

// "Импорт данных из CSV": the file, the separator (detected unless chosen) and a preview of
// the first records as the import will take them.
class CCsvImport : public QDialog
{
    Q_OBJECT

public:
    explicit CCsvImport(const CsvDialogRequest& request, QWidget* parent = nullptr);
    void store(CsvDialogRequest& request) const;
    void accept() override;

    // Reads the file again and shows what the import would add.
    void refreshPreview();

    std::function<QString(QWidget* parent, const QString& current)> chooseFile;
    std::function<void(QWidget* parent, const QString& text)> showNotice;

    QLineEdit* pathBox() const { return m_path; }
    QComboBox* separatorBox() const { return m_separator; }
    QTableWidget* previewTable() const { return m_preview; }
    QLabel* summaryLabel() const { return m_summary; }

    static constexpr int kPreviewRecords = 10;

private:
    std::optional<csv::Separator> chosenSeparator() const;

    QStringList m_fieldNames;
    QLineEdit* m_path = nullptr;
    QComboBox* m_separator = nullptr;
    QTableWidget* m_preview = nullptr;
    QLabel* m_summary = nullptr;
};

} // namespace lmx
