/*
 * Declares the filter dialog: a request goes in through the constructor, and after acceptance the
 * caller reads the edited condition back through store().
 */
#pragma once

#include "setops/FilterRequest.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace lmx {

// Dialog 179 "Установить фильтр".
class CFilter : public QDialog
{
    Q_OBJECT

public:
    CFilter(const FilterRequest& request, QWidget* parent = nullptr);
    void store(FilterRequest& request) const;

    void accept() override;

private:
    void kindChanged();

    QComboBox* m_field;
    QComboBox* m_kind;
    QComboBox* m_operator;
    QLineEdit* m_value;
    QCheckBox* m_caseSensitive;
};

} // namespace lmx
