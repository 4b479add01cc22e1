#pragma once

#include "platform/UserInterface.h"
#include "setops/CsvText.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace lmx {

// The CSV file and separator of an export ("CsvExport") or an import ("CsvImport"). An import
// leaves the separator unset to have it detected; it carries the set's field names so that
// its preview maps the columns as the import will.
class CsvDialogRequest : public DialogRequest
{
public:
    enum class Kind { Import, Export };

    explicit CsvDialogRequest(Kind kind) : m_kind(kind) {}
    QString dialogName() const override
    {
        return m_kind == Kind::Import ? QStringLiteral("CsvImport") : QStringLiteral("CsvExport");
    }
    Kind kind() const { return m_kind; }

    QString path;
    std::optional<csv::Separator> separator;
    QStringList fieldNames;

    static QString noFileMessage() { return QStringLiteral("Не выбран файл!"); }

private:
    Kind m_kind;
};

} // namespace lmx
