/*
 * Lets the user pick one user field to empty; store() hands its position back in the request.
 */
#pragma once

#include "setops/DelDataRequest.h"

#include <QDialog>

class QComboBox;

namespace lmx {

// Dialog 207 "Удалить данные".
class CDelData : public QDialog
{
    Q_OBJECT

public:
    CDelData(const DelDataRequest& request, QWidget* parent = nullptr);
    void store(DelDataRequest& request) const;

private:
    QComboBox* m_field;
};

} // namespace lmx
