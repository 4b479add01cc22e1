/*
 * Takes a request to fill its controls and gives the chosen field and typed value back through
 * store().
 */
#pragma once

#include "setops/PasteDataRequest.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace lmx {

// Dialog 218 "Заполнить поле".
class CPasteData : public QDialog
{
    Q_OBJECT

public:
    CPasteData(const PasteDataRequest& request, QWidget* parent = nullptr);
    void store(PasteDataRequest& request) const;

    void accept() override;

private:
    QComboBox* m_field;
    QLineEdit* m_value;
};

} // namespace lmx
