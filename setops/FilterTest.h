#pragma once

#include "document/CLumarexDoc.h"

#include <QString>

#include <optional>

namespace lmx {

class DateReader;

// A filter condition prepared once for a whole pass: the value upper-cased or read as a
// number or a date in advance.
class FilterTest
{
public:
    // condition.value should already be trimmed for the number and date kinds.
    FilterTest(const FilterCondition& condition, const DateReader& dates);

    bool passes(const QString& value) const;

private:
    FilterCondition m_condition;
    const DateReader& m_dates;
    QString m_upperValue;
    double m_number = 0;
    std::optional<qint64> m_date;
};

} // namespace lmx
