#pragma once

#include "setops/CsvDialogRequest.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;

namespace lmx {

// "Экспорт данных в CSV": the file to write and the separator.
class CCsvExport : public QDialog
{
    Q_OBJECT

public:
    explicit CCsvExport(const CsvDialogRequest& request, QWidget* parent = nullptr);
    void store(CsvDialogRequest& request) const;
    void accept() override;

    // Stand-ins for the file chooser and the message box (tests replace them).
    std::function<QString(QWidget* parent, const QString& current)> chooseFile;
    std::function<void(QWidget* parent, const QString& text)> showNotice;

    QLineEdit* pathBox() const { return m_path; }
    QComboBox* separatorBox() const { return m_separator; }

private:
    QLineEdit* m_path = nullptr;
    QComboBox* m_separator = nullptr;
};

} // namespace lmx
