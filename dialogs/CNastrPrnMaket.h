#pragma once

#include "dialogs/ValueExchange.h"
#include "document/PrintSettingsRequest.h"

#include <QDialog>

#include <array>

class QCheckBox;

namespace lmx {

// Dialog 151 "Настроить макет печати": the printed fields, the crop, the pictures across and
// down a sheet, stretching and extensions. Each click on a field box moves the working
// vertical distance by the text step (PrintLayoutRequest::adjustedDistance).
class CNastrPrnMaket : public QDialog
{
    Q_OBJECT

public:
    CNastrPrnMaket(const PrintLayoutRequest& request, QWidget* parent = nullptr);
    void store(PrintLayoutRequest& request) const;
    int workingDistance() const { return m_values.distance; }

    void accept() override;

private:
    void fieldClicked(int field);

    PrintLayoutRequest m_values;
    ValueExchange m_exchange{this};
    std::array<QCheckBox*, kFieldCount> m_fields{};
};

} // namespace lmx
