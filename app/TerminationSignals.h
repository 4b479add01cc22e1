#pragma once

#include <QObject>

class QSocketNotifier;

namespace lmx {

// SIGTERM and SIGINT (a session ending, kill, Ctrl+C in a terminal) end the event loop, so
// that the program's exit steps still run; a signal handler itself may do nothing but write
// to a pipe.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace lmx
