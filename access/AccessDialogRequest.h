#pragma once

#include "platform/UserInterface.h"

#include <QString>

namespace lmx {

// Dialogs 192 (import) and 193 (export): the database path (box 1000) and the table name
// (box 1004).
class AccessDialogRequest : public DialogRequest
{
public:
    enum class Kind { Import, Export };
    enum class Box { None, DatabasePath, TableName };

    explicit AccessDialogRequest(Kind kind) : m_kind(kind) {}

    QString dialogName() const override
    {
        return m_kind == Kind::Import ? QStringLiteral("CDataImport")
                                      : QStringLiteral("CDataExport");
    }
    Kind kind() const { return m_kind; }

    QString databasePath;
    QString tableName;

    // The validation both dialogs share on OK: the box to focus and its message, or
    // Box::None when the values are complete.
    Box invalidBox() const
    {
        if (databasePath.isEmpty())
            return Box::DatabasePath;
        if (tableName.isEmpty())
            return Box::TableName;
        return Box::None;
    }
    static QString message(Box box)
    {
        switch (box) {
        case Box::DatabasePath:
            return QStringLiteral("Не выбрана база данных!");
        case Box::TableName:
            return QStringLiteral("Не задана таблица!");
        case Box::None:
            break;
        }
        return {};
    }

private:
    Kind m_kind;
};

} // namespace lmx
