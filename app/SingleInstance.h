#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace lmx {

// One running program per user: a later launch hands the set files of its command line to the
// running one and ends. The socket lives in the user's runtime directory and accepts only the
// same user.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when a running program took the files.
    bool handOver(const QStringList& paths, int timeoutMs = 2000) const;
    // Starts answering later launches; false when the socket cannot be set up.
    bool listen();

    static QString defaultServerName();

Q_SIGNALS:
    void filesReceived(const QStringList& paths);

private:
    void readConnection();

    QString m_serverName;
    QLocalServer* m_server = nullptr;
};

} // namespace lmx
