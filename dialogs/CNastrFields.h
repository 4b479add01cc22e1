#pragma once

#include "dialogs/ValueExchange.h"
#include "document/FieldSettingsRequest.h"

#include <QDialog>

class QComboBox;

namespace lmx {

// Dialog 149 "Настроить поля данных": the names of the 13 fields and whether each name is
// shown before its value, with the fixed length and status of every field; and the standard XMP
// property each field feeds, a setting of the program rather than of the set.
class CNastrFields : public QDialog
{
    Q_OBJECT

public:
    CNastrFields(const FieldSettingsRequest& request, QWidget* parent = nullptr);
    void store(FieldSettingsRequest& request) const;

    void accept() override;
    QComboBox* xmpBox(int field) const { return m_xmp.value(field); }

private:
    // A property is fed by one field: the one that takes it leaves the others without it.
    void keepXmpPropertyUnique(int field);

    FieldSettingsRequest m_values;
    QList<QComboBox*> m_xmp;
    ValueExchange m_exchange{this};
};

} // namespace lmx
