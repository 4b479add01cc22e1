#pragma once

#include "imaging/ImageDecoder.h"
#include "imaging/PreviewLoader.h"
#include "platform/Executor.h"

#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

namespace lmx::test {

// A picture decoder for the dialogs' previews: a file named "<w>x<h>.<ext>" is a red picture
// of that size, held reduced to the side asked for; "bad..." is undecodable; no file needs to
// exist. One name can be held until released. Every call is recorded with the side asked for
// and whether it ran on the user-interface thread. Installed for the loaders made while it
// lives; its destructor releases what it holds and waits for the decodes to end.
class PictureDecoderDouble
{
public:
    struct Call
    {
        QString name;
        int side = 0;
        bool onUiThread = false;
    };

    PictureDecoderDouble()
    {
        PreviewLoader::setDecoderForTests(
            [this](const QString& path, int side) { return decode(path, side); });
    }
    ~PictureDecoderDouble()
    {
        PreviewLoader::setDecoderForTests({});
        m_release.release(1000);
        Executor::waitForLetGo(); // decodes of loaders gone meanwhile
    }
    PictureDecoderDouble(const PictureDecoderDouble&) = delete;
    PictureDecoderDouble& operator=(const PictureDecoderDouble&) = delete;

    // The next decode of this name waits in the double until release().
    void hold(const QString& name)
    {
        QMutexLocker lock(&m_mutex);
        m_held = name;
    }
    bool waitUntilHeld(int msecs) { return m_entered.tryAcquire(1, msecs); }
    void release() { m_release.release(); }

    QList<Call> calls()
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    QStringList names()
    {
        QStringList out;
        for (const Call& c : calls())
            out << c.name;
        return out;
    }

private:
    ImageDecoder::Result decode(const QString& path, int side)
    {
        const QString name = QFileInfo(path).fileName();
        bool wait = false;
        {
            QMutexLocker lock(&m_mutex);
            m_calls.append({name, side, QThread::currentThread() == m_uiThread});
            wait = name == m_held;
        }
        if (wait) {
            m_entered.release();
            m_release.acquire();
        }
        ImageDecoder::Result r;
        const QStringList wh = QFileInfo(path).baseName().split(u'x');
        if (name.startsWith(u"bad") || wh.size() != 2)
            return r;
        r.fullSize = QSize(wh[0].toInt(), wh[1].toInt());
        if (r.fullSize.isEmpty())
            return r;
        const bool reduce = side > 0 && (r.fullSize.width() > side || r.fullSize.height() > side);
        r.image = QImage(reduce ? r.fullSize.scaled(side, side, Qt::KeepAspectRatio) : r.fullSize,
                         QImage::Format_RGB32);
        r.image.fill(Qt::red);
        r.depth = 24;
        return r;
    }

    QMutex m_mutex;
    QList<Call> m_calls;
    QString m_held;
    QSemaphore m_entered;
    QSemaphore m_release;
    QThread* m_uiThread = QThread::currentThread();
};

} // namespace lmx::test
