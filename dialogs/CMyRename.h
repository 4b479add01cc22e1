#pragma once

#include "setops/RenameRequest.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace lmx {

// Dialog 199 "Переименовать файл".
class CMyRename : public QDialog
{
    Q_OBJECT

public:
    CMyRename(const RenameRequest& request, QWidget* parent = nullptr);
    void store(RenameRequest& request) const;

    void accept() override;

private:
    QLineEdit* m_from;
    QLineEdit* m_newName;
    QLineEdit* m_extension;
    QCheckBox* m_copy;
};

} // namespace lmx
