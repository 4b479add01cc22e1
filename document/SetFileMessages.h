#pragma once

#include <QString>

namespace lmx {

// The framework's report for a set file that does not parse.
QString unexpectedFileFormatMessage();

} // namespace lmx
