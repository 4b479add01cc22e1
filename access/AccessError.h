#pragma once

#include <QString>

#include <stdexcept>

namespace lmx {

// A database that cannot be opened, read or written as asked. The user sees the connection
// message, or that the disk is full; the reason is for tests and the command line's
// diagnostics.
class AccessError : public std::runtime_error
{
public:
    enum class Kind { Connection, OutOfSpace };

    explicit AccessError(const QString& reason, Kind kind = Kind::Connection)
        : std::runtime_error(reason.toStdString()), m_reason(reason), m_kind(kind)
    {}
    const QString& reason() const { return m_reason; }
    Kind kind() const { return m_kind; }

    static QString connectionMessage()
    {
        return QStringLiteral("Невозможно подключиться к базе данных!");
    }
    static QString outOfSpaceMessage()
    {
        return QStringLiteral("Недостаточно места на диске: база данных не изменена.");
    }
    QString userMessage() const
    {
        return m_kind == Kind::OutOfSpace ? outOfSpaceMessage() : connectionMessage();
    }

private:
    QString m_reason;
    Kind m_kind = Kind::Connection;
};

} // namespace lmx
