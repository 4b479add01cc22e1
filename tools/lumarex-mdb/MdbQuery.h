#pragma once

#include <QList>
#include <QString>

#include <mdbtools.h>

namespace lmx {

// Saved queries of an Access database: their definition rows in the query catalogue
// (MSysQueries) and the select statement rebuilt from them for libmdb's SQL engine.
class MdbQuery
{
public:
    struct DefinitionRow
    {
        int attribute = 0;
        int flag = 0;
        QString expression;
        QString name1;
        QString name2;
    };

    // The statement of the saved select query `name`; empty when there is none, when it is
    // not a select query or when it uses what the engine cannot run (joins, grouping,
    // ordering, parameters, more than one table).
    static QString selectStatement(MdbHandle* mdb, const QString& name);
    static QString buildSelect(const QList<DefinitionRow>& rows);
};

} // namespace lmx
