/*
 * Holds pointers to its controls, which Qt deletes with the dialog; the choice lives in them until
 * store() copies it out.
 */
#pragma once

#include "setops/SortRequest.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace lmx {

// Dialog 175 "Сортировать итоговый набор".
class CSort : public QDialog
{
    Q_OBJECT

public:
    CSort(const SortRequest& request, QWidget* parent = nullptr);
    void store(SortRequest& request) const;

private:
    void updateCaseEnabled();

    QComboBox* m_field;
    QComboBox* m_kind;
    QRadioButton* m_ascending;
    QRadioButton* m_descending;
    QCheckBox* m_caseSensitive;
};

} // namespace lmx
