#pragma once

#include "dialogs/CDataImport.h"

namespace lmx {

// Dialog 193 "Экспорт данных в MS Access": the database file and the table the records go to.
class CDataExport : public CDataImport
{
    Q_OBJECT

public:
    explicit CDataExport(const AccessDialogRequest& request, QWidget* parent = nullptr);
};

} // namespace lmx
