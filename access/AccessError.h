#pragma once

#include <QString>

#include <stdexcept>

namespace lmx {

// A database that cannot be opened, read or written as asked. The user sees only the
// connection message; the reason is for tests and the command line's diagnostics.
class AccessError : public std::runtime_error
{
public:
    explicit AccessError(const QString& reason)
        : std::runtime_error(reason.toStdString()), m_reason(reason)
    {}
    const QString& reason() const { return m_reason; }

    static QString connectionMessage()
    {
        return QStringLiteral("Невозможно подключиться к базе данных!");
    }

private:
    QString m_reason;
};

} // namespace lmx
