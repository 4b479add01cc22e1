/*
 * Small helpers for the set operation tests: reading a table column as a list, drawing random
 * values from a pool, and a plain insertion sort that yields row indexes to compare a real sort
 * against.
 */
#pragma once

#include "document/CLumarexDoc.h"
#include "setops/FieldReadings.h"
#include "setops/SortOrder.h"
#include "support/DocumentFixture.h"

#include <QRandomGenerator>
#include <QStringList>

namespace lmx::test {

inline QStringList columnOf(const CRecordTable& t, int c)
{
    return t.column(c);
}

// The documented sort: insert each key before the first built one it precedes.
inline QList<qsizetype> referenceInsertionSort(const QStringList& keys, const SortChoice& choice,
                                               const DateReader& dates)
{
    // Holds indexes into keys, not the keys. A new key passes each built one it does not precede,
    // so equal keys keep their input order.
    QList<qsizetype> built;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        qsizetype position = 0;
        while (position < built.size() &&
               !SortPrecedes(choice, keys.at(i), keys.at(built.at(position)), dates))
            ++position;
        built.insert(position, i);
    }
    return built;
}

inline QString pick(QRandomGenerator& random, const QStringList& pool)
{
    // The pool must not be empty, as there would be no index to draw.
    return pool.at(random.bounded(static_cast<int>(pool.size())));
}

} // namespace lmx::test
