#pragma once

#include <QString>

#include <cstdint>

class QLocale;

namespace lmx::variant_text {

// Database values as text, the way the platform's variant-to-text conversion writes them in
// the given locale (the program passes QLocale::system()).
QString fromInteger(std::int64_t value);
// significantDigits: 15 for double precision, 7 for single.
QString fromReal(double value, int significantDigits, const QLocale& locale);
// A currency value in units of 1/10000.
QString fromCurrency(std::int64_t tenThousandths, const QLocale& locale);
// A decimal number written with '.' as in "-12.3400"; trailing zeros go.
QString fromDecimalText(const QString& text, const QLocale& locale);
// Days since 30.12.1899, the fraction being the time of day (its absolute value for days
// before that date).
QString fromDate(double days, const QLocale& locale);
// The numeric form: -1 for true.
QString fromBool(bool value);

} // namespace lmx::variant_text
