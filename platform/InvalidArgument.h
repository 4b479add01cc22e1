#pragma once

#include <QString>

#include <stdexcept>

namespace lmx {

// Thrown where an index falls outside a column: the command in progress is abandoned and the
// framework's report is shown by whoever dispatched the command.
class InvalidArgument : public std::out_of_range
{
public:
    InvalidArgument() : std::out_of_range("An invalid argument was encountered.") {}
    static QString message() { return QStringLiteral("An invalid argument was encountered."); }
};

} // namespace lmx
