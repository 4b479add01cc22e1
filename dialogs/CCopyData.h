/*
 * Lets the user pick two fields from one list; accept() refuses equal picks and store() writes
 * positions, not names.
 */
#pragma once

#include "setops/CopyDataRequest.h"

#include <QDialog>

class QComboBox;

namespace lmx {

// Dialog 204 "Копировать данные".
class CCopyData : public QDialog
{
    Q_OBJECT

public:
    CCopyData(const CopyDataRequest& request, QWidget* parent = nullptr);
    void store(CopyDataRequest& request) const;

    void accept() override;

private:
    QComboBox* m_source;
    QComboBox* m_target;
};

} // namespace lmx
