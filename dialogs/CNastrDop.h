#pragma once

#include "dialogs/ValueExchange.h"
#include "document/AdditionalSettingsRequest.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QTreeWidget;

namespace lmx {

// Dialog 160 "Дополнительные настройки": absolute or relative paths for new records, the
// prefix of relative paths, the additional extension, the program's current directory and
// the list of the formats it reads.
class CNastrDop : public QDialog
{
    Q_OBJECT

public:
    CNastrDop(const AdditionalSettingsRequest& request, QWidget* parent = nullptr);
    void store(AdditionalSettingsRequest& request) const;
    // The current directory as it is now: also after Cancel.
    QString currentDirectory() const { return m_values.currentDirectory; }

    void accept() override;

    // The folder browser behind button 1002; replaceable so that the dialog can be driven
    // without a nested file dialog. Returns the chosen folder or an empty text.
    void setFolderChooser(std::function<QString(QWidget*)> chooser)
    {
        m_chooseFolder = std::move(chooser);
    }

private:
    void chooseCurrentDirectory();

    AdditionalSettingsRequest m_values;
    ValueExchange m_exchange{this};
    QLineEdit* m_directory;
    std::function<QString(QWidget*)> m_chooseFolder;
};

} // namespace lmx
