/*
 * Declares a rename dialog that edits its own copies of the values; `ValueExchange` is only
 * forward-declared here, so the destructor must be defined where that type is complete.
 */
#pragma once

#include "setops/RenameRequest.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;

namespace lmx {

class ValueExchange;

// Dialog 199 "Переименовать файл".
class CMyRename : public QDialog
{
    Q_OBJECT

public:
    CMyRename(const RenameRequest& request, QWidget* parent = nullptr);
    ~CMyRename() override;
    void store(RenameRequest& request) const;

    void accept() override;

private:
    QString m_newNameValue;
    int m_copyValue = 0;
    std::unique_ptr<ValueExchange> m_exchange;
};

} // namespace lmx
