/*
 * Decides whether one field value meets a filter condition read as text, number or date. The
 * constructor converts the condition's value once, and passes() then converts just the field value
 * for each record. The operator numbers depend on the kind: 0 is "contains" for text but "equal"
 * for numbers and dates. An operator or kind outside the known ones passes nothing.
 */
#include "setops/FilterTest.h"

#include "platform/Cp1251.h"
#include "setops/FieldReadings.h"

namespace lmx {

// The condition is copied but the reader is held by reference, so it must outlive this object.
FilterTest::FilterTest(const FilterCondition& condition, const DateReader& dates)
    : m_condition(condition), m_dates(dates)
{
    switch (static_cast<FieldKind>(condition.kind)) {
    case FieldKind::Text:
        // Despite its name, the member holds the value unchanged when case matters; passes()
        // treats the field the same way.
        m_upperValue = condition.caseSensitive ? condition.value : cp1251::toUpper(condition.value);
        break;
    case FieldKind::Number:
        m_number = readNumber(condition.value);
        break;
    case FieldKind::Date:
        m_date = dates.read(condition.value);
        break;
    }
}

bool FilterTest::passes(const QString& value) const
{
    const int op = m_condition.op;
    switch (static_cast<FieldKind>(m_condition.kind)) {
    case FieldKind::Text: {
        const QString v = m_condition.caseSensitive ? value : cp1251::toUpper(value);
        const QString& c = m_upperValue;
        switch (op) {
        case 0:
            return c.isEmpty() || v.contains(c);
        case 1:
            return !(c.isEmpty() || v.contains(c));
        case 2:
            return c.isEmpty() || v.startsWith(c);
        case 3:
            return c.isEmpty() || v.endsWith(c);
        case 4:
            return v == c;
        case 5:
            return v != c;
        }
        return false;
    }
    case FieldKind::Number: {
        const QString v = value.trimmed();
        // A blank field fails even "not equal".
        if (v.isEmpty() || m_condition.value.isEmpty())
            return false;
        const double x = readNumber(v);
        switch (op) {
        case 0:
            return x == m_number;
        case 1:
            return x != m_number;
        case 2:
            return x > m_number;
        case 3:
            return x >= m_number;
        case 4:
            return x < m_number;
        case 5:
            return x <= m_number;
        }
        return false;
    }
    case FieldKind::Date: {
        const QString v = value.trimmed();
        if (v.isEmpty() || m_condition.value.isEmpty())
            return false;
        const std::optional<qint64> x = m_dates.read(v);
        // Text that is no date cannot be ordered or equal, so it passes "not equal" alone. The
        // same holds for every field that is not blank when the condition's own value is no date.
        const bool both = x && m_date;
        const bool equal = both && *x == *m_date;
        const bool later = both && *x > *m_date;
        const bool earlier = both && *x < *m_date;
        switch (op) {
        case 0:
            return equal;
        case 1:
            return !equal;
        case 2:
            return later;
        case 3:
            return later || equal;
        case 4:
            return earlier;
        case 5:
            return earlier || equal;
        }
        return false;
    }
    }
    return false;
}

} // namespace lmx
