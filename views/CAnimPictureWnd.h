#pragma once

#include <QColor>
#include <QImage>
#include <QMutex>
#include <QWidget>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lmx {

// The pane's small window for GIF, cursor and icon files: animated GIFs play frame by frame
// on a worker thread with their own timing, everything else is one still picture at its
// natural size. The worker draws only into the off-screen picture; paintEvent copies it.
class CAnimPictureWnd : public QWidget
{
    Q_OBJECT
public:
    // Waits `msecs` or until stop is asked; returns false when the wait was cut short.
    // Tests inject their own to check the timing without a clock.
    using Waiter = std::function<bool(int msecs)>;

    explicit CAnimPictureWnd(QWidget* parent = nullptr);
    ~CAnimPictureWnd() override;

    bool Load(const QString& path);
    bool IsAnimated() const;
    void Fill(const QColor& colour);
    void Start();
    void Stop();
    void Unload();

    bool isLoaded() const { return m_loaded; }
    bool isRunning() const { return m_worker.joinable(); }
    QSize pictureSize() const { return QSize(m_width, m_height); }
    QColor backgroundColour() const { return m_background; }
    int frameCount() const { return int(m_frames.size()); }
    // A copy of the off-screen picture, taken under its lock.
    QImage offscreenCopy() const;

    void setWaiter(Waiter waiter) { m_waiter = std::move(waiter); }

Q_SIGNALS:
    // Emitted from the worker thread after each drawn frame (index in the frame list).
    void frameDrawn(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Frame
    {
        QImage picture;
        int left = 0, top = 0, width = 0, height = 0;
        int delay = -1;
        int disposal = 0;
    };

    bool loadGif(const QByteArray& data);
    void createOffscreen();
    void runAnimation();
    bool waitFor(int msecs);

    int m_width = 0;
    int m_height = 0;
    QColor m_background = Qt::white;
    QColor m_restartColour = Qt::white;
    bool m_isGif = false;
    bool m_loaded = false;

    mutable QMutex m_offscreenLock;
    QImage m_offscreen;
    QImage m_single;
    std::vector<Frame> m_frames;

    std::thread m_worker;
    std::mutex m_stopLock;
    std::condition_variable m_stopEvent;
    bool m_stopFlag = false;
    Waiter m_waiter;
};

} // namespace lmx
