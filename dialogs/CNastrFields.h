#pragma once

#include "dialogs/ValueExchange.h"
#include "document/FieldSettingsRequest.h"

#include <QDialog>

namespace lmx {

// Dialog 149 "Настроить поля данных": the names of the 13 fields and whether each name is
// shown before its value, with the fixed length and status of every field.
class CNastrFields : public QDialog
{
    Q_OBJECT

public:
    CNastrFields(const FieldSettingsRequest& request, QWidget* parent = nullptr);
    void store(FieldSettingsRequest& request) const;

    void accept() override;

private:
    FieldSettingsRequest m_values;
    ValueExchange m_exchange{this};
};

} // namespace lmx
