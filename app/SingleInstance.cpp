/*
 * Carries file paths from one launch to another over a local socket. handOver() connects, writes
 * each path as a UTF-8 line and disconnects; on the other side listen() sets up the server, and
 * readConnection() collects the bytes of each connection and emits filesReceived when it closes.
 * The disconnect is the end mark of a message, so there is no length field and no reply.
 */
#include "app/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <memory>

namespace lmx {
namespace {

// A list of paths is small; anything longer is not from our own program.
constexpr qint64 kMaxMessage = 64 * 1024;

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName))
{}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(runtime).filePath(QStringLiteral("lumarex-instance"));
}

bool SingleInstance::handOver(const QStringList& paths, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    // Relative paths are resolved here, as the receiving program may have another current
    // directory.
    for (const QString& path : paths)
        message += QDir::current().absoluteFilePath(path).toUtf8() + '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    // True says that the bytes were written and not that the receiver has dealt with them.
    return true;
}

bool SingleInstance::listen()
{
    // Qt puts a restricted socket in place by renaming, which would silently take the name
    // from a running program: ask first whether anybody answers there.
    {
        QLocalSocket probe;
        probe.connectToServer(m_serverName);
        // An answer within half a second means that the name is taken, and it is left alone.
        if (probe.waitForConnected(500))
            return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        // A socket left behind by a program that crashed.
        QLocalServer::removeServer(m_serverName);
        if (!m_server->listen(m_serverName))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::readConnection);
    return true;
}

void SingleInstance::readConnection()
{
    // One newConnection signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        struct Incoming
        {
            QByteArray data;
            bool tooLong = false;
        };
        // Shared by both handlers below, so the buffer lives as long as they do, beyond this call.
        auto in = std::make_shared<Incoming>();
        auto take = [socket, in] {
            if (in->tooLong)
                return;
            in->data += socket->readAll();
            if (in->data.size() > kMaxMessage) {
                // Set before abort(), which may run the disconnected handler at once: that handler
                // must already find the message rejected. Exactly 65536 bytes still pass, one more
                // does not.
                in->tooLong = true;
                in->data.clear();
                socket->abort();
            }
        };
        connect(socket, &QLocalSocket::readyRead, socket, take);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, in, take] {
            // Picks up bytes that arrived with the close and are still unread.
            take();
            QStringList paths;
            if (!in->tooLong) {
                for (const QByteArray& line : in->data.split('\n')) {
                    // The newline after the last path leaves an empty piece at the end of the
                    // split.
                    if (!line.isEmpty())
                        paths.append(QString::fromUtf8(line));
                }
            }
            // Deleted later because this code runs inside a signal of that same socket.
            socket->deleteLater();
            if (!paths.isEmpty())
                Q_EMIT filesReceived(paths);
        });
    }
}

} // namespace lmx
