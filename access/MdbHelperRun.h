#pragma once

#include "access/MdbAnswerReader.h"
#include "access/MdbHelper.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

namespace lmx {

// One run of the database reader: started with its arguments, its answer read as it comes,
// its end checked. A reader that cannot start, runs out of time or memory, falls silent, crashes or
// exits with anything but 0 is an AccessError, never a fault of this process. The reader is killed
// when the run is dropped before its end.
class MdbHelperRun
{
public:
    // Throws AccessError when the reader cannot be started.
    MdbHelperRun(const MdbHelper& helper, const QStringList& arguments);
    ~MdbHelperRun();
    MdbHelperRun(const MdbHelperRun&) = delete;
    MdbHelperRun& operator=(const MdbHelperRun&) = delete;

    // Its answer as it arrives.
    MdbAnswerReader& answer() { return m_answer; }
    // After the last item: no more bytes, and the reader exits with 0. Throws AccessError.
    void finish();

private:
    bool more(QByteArray& buffer);
    [[noreturn]] void failed();

    QProcess m_process;
    QDeadlineTimer m_deadline;
    int m_silenceLimitMs;
    QDeadlineTimer m_silence;
    MdbAnswerReader m_answer;
};

} // namespace lmx
