#pragma once

#include "dialogs/ValueExchange.h"
#include "document/PrintSettingsRequest.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace lmx {

// Dialog 155 "Расширенные настройки печати": header and footer, the text of the picture area,
// margins, distances and the printable area of the sheet.
class CNastrPrnAdv : public QDialog
{
    Q_OBJECT

public:
    CNastrPrnAdv(const AdvancedPrintRequest& request, QWidget* parent = nullptr);
    void store(AdvancedPrintRequest& request) const;

    void accept() override;

private:
    void updateEnabling();

    AdvancedPrintRequest m_values;
    ValueExchange m_exchange{this};
    QCheckBox* m_header = nullptr;
    QCheckBox* m_footer = nullptr;
    QLineEdit* m_headerText = nullptr;
    QLineEdit* m_headerSize = nullptr;
    QLabel* m_headerSizeLabel = nullptr;
    QLineEdit* m_footerText = nullptr;
    QLineEdit* m_footerSize = nullptr;
    QLabel* m_footerSizeLabel = nullptr;
    QCheckBox* m_pageNumbers = nullptr;
};

} // namespace lmx
