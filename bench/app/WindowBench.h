#pragma once

// What the benchmarks of the running program share: a program over a profile of its own with
// message boxes answered on the terminal, a watchdog of the user-interface thread, the
// process's resident memory, and a pool of photographs.
#include "app/CLumarexApp.h"
#include "app/ShellServices.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace lmx::bench {

// Every message box is printed and answered with its first button; file choosers return
// what the benchmark queued.
class BenchShellServices : public ShellServices
{
public:
    Answer showMessage(QWidget* parent, const QString& text, Buttons buttons,
                       MessageIcon icon) override;
    QString openFileName(QWidget*) override;
    QString saveFileName(QWidget*, const QString&) override;
    QString existingDirectory(QWidget*, const QString&) override;
    int screenWidth() const override { return 1920; }
    int screenDepth() const override { return 24; }

    QStringList openNames;
    QStringList saveNames;
    QStringList directories;
    QStringList messages;
};

// The longest time the event loop of the user-interface thread did not come round, seen by
// a timer that should fire every millisecond.
class StallWatchdog : public QObject
{
public:
    StallWatchdog();
    void restart();
    // Milliseconds: the longest gap between two ticks since restart(), less the interval.
    double longestStallMs() const;

private:
    void tick();
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// The program as the user starts it, on the offscreen screen, its printer writing into `pdf`.
struct BenchProgram
{
    explicit BenchProgram(const QString& pdf = {});
    bool start(const QStringList& arguments = {});
    CMainFrame& frame() const;

    QTemporaryDir profileDir;
    BenchShellServices services;
    std::unique_ptr<CLumarexApp> app;
};

// VmRSS of this process in MiB.
double residentMiB();
// Runs the event loop until `done` or the time is up; false when it was.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 600000);

// `count` distinct 4000x3000 JPEGs (photograph-like), made once into the system's temporary
// directory and kept there for later runs; their paths.
QStringList photoPool(const QString& name, int count);
// A folder of `pictures` names in the system's temporary directory, each linked to one of the
// pool's 40 photographs: a file of its own for the scan and the thumbnails.
QString linkedFolder(int pictures);

} // namespace lmx::bench
