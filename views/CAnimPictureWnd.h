#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

namespace lmx {

class Executor;

// The pane's small window for GIF, cursor and icon files: animated GIFs play frame by frame
// off the window's thread with their own timing, everything else is one still picture at its
// natural size. The worker draws only into the off-screen picture; paintEvent copies it.
//
// Loading only walks the GIF's blocks. The worker decodes each frame when it comes, a few
// ahead during the wait after a frame, and drops the ones behind, so a long animation holds
// a bounded number of pictures. A GIF whose screen is too large for that within the memory
// budget shows its first frame as a still picture.
class CAnimPictureWnd : public QWidget
{
    Q_OBJECT
public:
    // Waits `msecs` after a frame; returns false when the wait was cut short. The default one
    // waits for the stop event; tests inject their own to check the timing without a clock.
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
    bool isRunning() const;
    QSize pictureSize() const { return QSize(m_width, m_height); }
    QColor backgroundColour() const { return m_background; }
    int frameCount() const;
    // A copy of the off-screen picture, taken under its lock.
    QImage offscreenCopy() const;

    void setWaiter(Waiter waiter) { m_waiter = std::move(waiter); }
    // Bytes the animation may hold at once (the off-screen picture, decoded frames and the
    // decoder's own screen); applies from the next Load.
    void setMemoryBudget(qint64 bytes) { m_budget = bytes; }
    // Frames decoded and held by the worker right now.
    int heldFrameCount() const;

    static constexpr int kFramesAhead = 3;

Q_SIGNALS:
    // Emitted from the worker thread after each drawn frame (index in the frame list), never
    // after Stop has returned.
    void frameDrawn(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Animation;

    bool loadGif(const QByteArray& bytes);
    void createOffscreen();
    static void runAnimation(std::shared_ptr<Animation> animation);

    int m_width = 0;
    int m_height = 0;
    QColor m_background = Qt::white;
    bool m_isGif = false;
    bool m_loaded = false;

    QImage m_single;
    // Frames, off-screen picture and stop signalling, shared with the worker so that a worker
    // Stop gave up on never touches freed memory.
    std::shared_ptr<Animation> m_animation;
    std::unique_ptr<Executor> m_worker;
    bool m_playing = false; // from Start until Stop, even when the animation ended on its own
    Waiter m_waiter;
    qint64 m_budget;
};

} // namespace lmx
