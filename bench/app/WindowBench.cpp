#include "WindowBench.h"

#include "app/CMainFrame.h"
#include "support/ProcessStatus.h"
#include "support/SyntheticPhoto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPrinter>
#include <QStandardPaths>

#include <cstdio>

#include <unistd.h>

namespace lmx::bench {

using namespace Qt::StringLiterals;

Answer BenchShellServices::showMessage(QWidget*, const QString& text, Buttons buttons, MessageIcon)
{
    messages.append(text);
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel:
        return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Answer::Yes;
    case Buttons::YesNoDefaultNo:
    case Buttons::YesNoCancelDefaultNo:
        return Answer::No;
    }
    return Answer::Ok;
}

QString BenchShellServices::openFileName(QWidget*)
{
    return openNames.isEmpty() ? QString() : openNames.takeFirst();
}

QString BenchShellServices::saveFileName(QWidget*, const QString&)
{
    return saveNames.isEmpty() ? QString() : saveNames.takeFirst();
}

QString BenchShellServices::existingDirectory(QWidget*, const QString&)
{
    return directories.isEmpty() ? QString() : directories.takeFirst();
}

StallWatchdog::StallWatchdog()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, &StallWatchdog::tick);
    m_clock.start();
    m_timer.start();
}

void StallWatchdog::restart()
{
    m_last = m_clock.nsecsElapsed();
    m_longest = 0;
}

void StallWatchdog::tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    m_longest = std::max(m_longest, now - m_last);
    m_last = now;
}

double StallWatchdog::longestStallMs() const
{
    // A gap that has not ended yet counts too.
    const qint64 open = m_clock.nsecsElapsed() - m_last;
    return std::max(0.0, double(std::max(m_longest, open)) / 1e6 - m_timer.interval());
}

BenchProgram::BenchProgram(const QString& pdf)
{
    CLumarexApp::Options options;
    options.profileFile = profileDir.filePath(u"Lumarex.conf"_s);
    options.services = &services;
    options.singleInstance = false;
    options.preparePrinter = [pdf](QPrinter& printer) {
        printer.setPrinterName(QString());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    };
    app = std::make_unique<CLumarexApp>(std::move(options));
}

bool BenchProgram::start(const QStringList& arguments)
{
    return app->InitInstance(arguments);
}

CMainFrame& BenchProgram::frame() const
{
    return *app->mainFrame();
}

double residentMiB()
{
    return double(test::processStatusKiB("VmRSS:")) / 1024.0;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QStringList photoPool(const QString& name, int count)
{
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::TempLocation) + u"/"_s + name;
    QDir().mkpath(dir);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = dir + u"/photo%1.jpg"_s.arg(i, 4, 10, QLatin1Char('0'));
        if (QFileInfo(path).size() == 0) {
            if (i == 0 || i % 10 == 0)
                std::fprintf(stderr, "making photographs in %s (%d of %d)...\n", qPrintable(dir), i,
                             count);
            QImageWriter writer(path, "jpeg");
            writer.setQuality(90);
            writer.write(test::syntheticPhoto(4000, 3000, quint32(i + 1)));
        }
        paths.append(path);
    }
    return paths;
}

QString linkedFolder(int pictures)
{
    const QStringList photos = photoPool(u"lumarex-bench-window-photos"_s, 40);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation) +
                           u"/lumarex-bench-window/folder%1"_s.arg(pictures);
    QDir().mkpath(folder);
    for (int i = 0; i < pictures; ++i) {
        const QString name = folder + u"/IMG_%1.jpg"_s.arg(i, 5, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(name))
            ::link(QFile::encodeName(photos.at(i % photos.size())).constData(),
                   QFile::encodeName(name).constData());
    }
    return folder;
}

} // namespace lmx::bench
