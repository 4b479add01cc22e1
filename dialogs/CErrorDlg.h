#pragma once

#include "setops/ErrorListRequest.h"

#include <QDialog>

class QListWidget;

namespace lmx {

// Dialog 187 "Сообщение": the files that could not be copied, in alphabetical order.
class CErrorDlg : public QDialog
{
    Q_OBJECT

public:
    CErrorDlg(const ErrorListRequest& request, QWidget* parent = nullptr);
    void store(ErrorListRequest&) const {}

    QStringList shownPaths() const;

private:
    QListWidget* m_list;
};

} // namespace lmx
