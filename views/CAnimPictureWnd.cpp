#include "views/CAnimPictureWnd.h"

#include "imaging/DecoderMessageFilter.h"
#include "imaging/GifBlockWalker.h"
#include "imaging/ImageDecoder.h"
#include "platform/CancelToken.h"
#include "platform/Executor.h"
#include "platform/InputBudgets.h"
#include "platform/RegularFile.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <vector>

namespace lmx {
namespace {

constexpr int kStopTimeoutMs = 5000;

struct Frame
{
    GifFrame place; // where its blocks lie in the file
    // In screen coordinates; it may reach past the screen, where painting clips it.
    QRect area;
    int delay = -1;
    // After the wait, 2 fills the area with the background and 3 puts back what was under the
    // frame; other values leave the frame in place.
    int disposal = 0;
};

} // namespace

struct CAnimPictureWnd::Animation
{
    QByteArray bytes; // the whole file; frames are cut from it when decoded
    std::vector<Frame> frames;
    // Start copies m_background here, so a Fill during play does not change the colour the worker
    // uses.
    QColor background = Qt::white; // disposal 2
    QColor restart = Qt::white;    // the whole picture before the first frame comes again

    // Decoded frames by index, touched by the worker only; `held` mirrors their count.
    std::map<std::size_t, QImage> decoded;
    std::vector<bool> refused; // frames the loader would not decode
    // Atomic because heldFrameCount reads it while the worker changes it.
    std::atomic<int> held{0};

    mutable QMutex pictureLock;
    QImage offscreen;

    CancelToken stop; // a fresh one for each run

    std::mutex notifyLock;
    std::function<void(int)> notify; // cleared by Stop before it returns
    Waiter waiter;

    bool stopped() const { return stop.isCancelled(); }
    // Waits what is left of `msecs` counted from `since`.
    bool wait(int msecs, std::chrono::steady_clock::time_point since)
    {
        if (waiter)
            return waiter(msecs) && !stopped();
        return stop.sleepUntil(since + std::chrono::milliseconds(msecs));
    }

    // Cuts the frame's blocks into GIF data of their own, so a frame can be decoded without the
    // ones before it. Returns a null image when the loader refuses it.
    QImage decode(std::size_t i) const
    {
        const Frame& frame = frames[i];
        const QByteArray gif = GifBlockWalker(bytes).cutFrame(frame.place);
        const DecoderMessageFilter quiet;
        const QImage screen = QImage::fromData(gif, "gif");
        if (screen.isNull())
            return {};
        // The loader composes the frame onto a screen-sized picture: keep the frame's own part.
        const QImage own = screen.size() == frame.area.size() ? screen : screen.copy(frame.area);
        return own.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    // The frames from `first` on, up to kFramesAhead + 1 of them in playing order, decoded;
    // every other one dropped.
    void keepWindow(std::size_t first)
    {
        const std::size_t n = frames.size();
        const std::size_t span = std::min<std::size_t>(n, kFramesAhead + 1);
        // Distance from `first` in playing order, wrapping at the end. With 10 frames, first 8 and
        // span 4, frame 1 gives (1 + 10 - 8) % 10 = 3 and stays, while frame 2 gives 4 and goes.
        // Adding n first keeps the unsigned subtraction from going below zero.
        auto inWindow = [&](std::size_t i) { return (i + n - first) % n < span; };
        for (auto it = decoded.begin(); it != decoded.end();)
            it = inWindow(it->first) ? std::next(it) : decoded.erase(it);
        held = int(decoded.size());
        // The stop flag is checked before each decode, so a stop request waits here for one frame
        // at the longest.
        for (std::size_t k = 0; k < span && !stopped(); ++k) {
            const std::size_t i = (first + k) % n;
            // A refused frame stays marked through later cycles and is not tried again.
            if (refused[i] || decoded.count(i))
                continue;
            QImage picture = decode(i);
            if (picture.isNull())
                refused[i] = true;
            else
                decoded.emplace(i, std::move(picture));
            held = int(decoded.size());
        }
    }
};

CAnimPictureWnd::CAnimPictureWnd(QWidget* parent)
    : QWidget(parent), m_budget(ImageDecoder::kPictureBudgetBytes)
{
    // Qt then skips erasing the background before each paint, which could flicker between frames.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CAnimPictureWnd::~CAnimPictureWnd()
{
    // Destroying a std::thread that is still joinable ends the program; Stop, called from Unload,
    // joins or detaches it.
    Unload();
}

bool CAnimPictureWnd::Load(const QString& path)
{
    Unload();
    // On the window's thread: a FIFO is refused before it could block the opening.
    const RegularFileRead file = readRegularFile(path, budget::kMaxPictureFileBytes);
    if (!file.ok())
        return false;
    const QByteArray& bytes = file.bytes;

    m_animation = std::make_shared<Animation>();
    bool ok = false;
    if (bytes.startsWith("GIF")) {
        m_isGif = true;
        ok = loadGif(bytes);
    } else {
        ImageDecoder::Result decoded = ImageDecoder::decodeData(bytes);
        if (decoded.ok()) {
            m_single = std::move(decoded.image);
            m_width = m_single.width();
            m_height = m_single.height();
            ok = true;
        }
    }
    if (ok)
        createOffscreen();
    if (!m_loaded) {
        Unload();
        return false;
    }
    return true;
}

// Fills either the animation's frame list or m_single. For a still the frame list stays empty, and
// that is how IsAnimated tells the two apart.
bool CAnimPictureWnd::loadGif(const QByteArray& bytes)
{
    const GifBlockWalker walker(bytes);
    m_width = walker.screenSize().width();
    m_height = walker.screenSize().height();
    // A frame without an image (a plain text block alone) is one the loader refuses.
    std::vector<Frame> frames;
    qint64 largest = qint64(m_width) * m_height;
    for (GifFrame& place : walker.extractFrames(false)) {
        if (place.width <= 0 || place.height <= 0)
            continue;
        Frame frame;
        frame.area = QRect(place.left, place.top, place.width, place.height);
        frame.delay = place.delay;
        frame.disposal = place.disposal;
        // Moved only after its numbers have been read.
        frame.place = std::move(place);
        // The loader's picture grows to take in a frame reaching past the screen.
        largest = std::max(largest, qint64(std::max(m_width, frame.area.right() + 1)) *
                                        std::max(m_height, frame.area.bottom() + 1));
        frames.push_back(std::move(frame));
    }
    if (frames.empty())
        return false;
    // Held at once: the off-screen picture, the loader's screen, the saved area of a frame
    // that restores what was under it, and the frames decoded ahead.
    const qint64 working = (3 + kFramesAhead + 1) * largest * 4;
    // With three frames ahead this is seven pictures at four bytes a pixel: 1000 by 1000 pixels
    // need 28,000,000 bytes. A single frame has nothing to play and becomes a still as well.
    if (frames.size() == 1 || working > m_budget) {
        ImageDecoder::Result decoded = ImageDecoder::decodeData(bytes);
        if (!decoded.ok())
            return false;
        m_single = std::move(decoded.image);
        return true;
    }
    m_animation->bytes = bytes;
    // Sized before the next line moves the list away.
    m_animation->refused.assign(frames.size(), false);
    m_animation->frames = std::move(frames);
    return true;
}

void CAnimPictureWnd::createOffscreen()
{
    if (m_width <= 0 || m_height <= 0)
        return;
    resize(m_width, m_height);
    QImage offscreen(m_width, m_height, QImage::Format_ARGB32_Premultiplied);
    if (offscreen.isNull())
        return;
    m_animation->restart = palette().color(QPalette::Base);
    offscreen.fill(m_animation->restart);
    m_animation->offscreen = std::move(offscreen);
    // Start passes this on as the colour for disposal 2, unless Fill replaces it first.
    m_background = palette().color(QPalette::Button);
    m_loaded = true;
}

bool CAnimPictureWnd::IsAnimated() const
{
    return m_isGif && m_animation && m_animation->frames.size() > 1;
}

int CAnimPictureWnd::frameCount() const
{
    return m_animation ? int(m_animation->frames.size()) : 0;
}

int CAnimPictureWnd::heldFrameCount() const
{
    return m_animation ? m_animation->held.load() : 0;
}

bool CAnimPictureWnd::isRunning() const
{
    return m_playing;
}

void CAnimPictureWnd::Fill(const QColor& colour)
{
    if (!m_loaded)
        return;
    m_background = colour;
    QMutexLocker locker(&m_animation->pictureLock);
    m_animation->offscreen.fill(colour);
}

void CAnimPictureWnd::Start()
{
    if (!m_loaded)
        return;
    if (IsAnimated()) {
        if (m_playing)
            return;
        Animation& animation = *m_animation;
        animation.background = m_background;
        animation.waiter = m_waiter;
        animation.stop = CancelToken();
        if (!m_worker)
            m_worker = std::make_unique<Executor>(1, Executor::Priority::Normal,
                                                  Executor::Ending::LetRunningFinish);
        Executor* worker = m_worker.get(); // kept until Stop has cleared this
        animation.notify = [this, worker](int index) {
            worker->deliver(this, [this] { update(); });
            Q_EMIT frameDrawn(index);
        };
        m_worker->run([animation = m_animation] { runAnimation(animation); });
        m_playing = true;
        return;
    }
    if (m_single.isNull())
        return;
    bool drawn = false;
    {
        QMutexLocker locker(&m_animation->pictureLock);
        QPainter painter(&m_animation->offscreen);
        painter.drawImage(QRect(0, 0, m_width, m_height), m_single);
        drawn = painter.isActive();
    }
    if (drawn)
        update();
}

void CAnimPictureWnd::runAnimation(std::shared_ptr<Animation> animation)
{
    Animation& a = *animation;
    const std::size_t n = a.frames.size();
    QImage saved;
    bool ending = false;
    while (!ending && !a.stopped()) {
        bool anyDrawn = false;
        for (std::size_t i = 0; i < n && !ending; ++i) {
            a.keepWindow(i);
            if (a.stopped())
                break;
            const auto found = a.decoded.find(i);
            if (found == a.decoded.end())
                continue; // the loader refuses this frame: it is skipped
            const Frame& frame = a.frames[i];
            bool drawn = false;
            {
                QMutexLocker locker(&a.pictureLock);
                if (frame.disposal == 3)
                    saved = a.offscreen.copy(frame.area);
                QPainter painter(&a.offscreen);
                painter.drawImage(frame.area, found->second);
                drawn = painter.isActive();
            }
            anyDrawn = anyDrawn || drawn;
            if (drawn) {
                std::lock_guard lock(a.notifyLock);
                if (a.notify)
                    a.notify(int(i));
            }
            const auto drawnAt = std::chrono::steady_clock::now();
            a.keepWindow((i + 1) % n); // the next frames while this one is shown
            if (a.stopped() || !a.wait(GifBlockWalker::waitMilliseconds(frame.delay), drawnAt)) {
                ending = true;
                break;
            }
            QMutexLocker locker(&a.pictureLock);
            if (frame.disposal == 2 || (frame.disposal == 3 && !saved.isNull())) {
                QPainter painter(&a.offscreen);
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                if (frame.disposal == 2)
                    painter.fillRect(frame.area, a.background);
                else
                    painter.drawImage(frame.area.topLeft(), saved);
                saved = QImage();
            }
        }
        if (ending || a.stopped() || !anyDrawn)
            break; // nothing the loader accepts: no cycle to repeat
        QMutexLocker locker(&a.pictureLock);
        a.offscreen.fill(a.restart);
    }
    a.decoded.clear();
    a.held = 0;
}

void CAnimPictureWnd::Stop()
{
    if (!m_playing)
        return;
    m_playing = false;
    Animation& a = *m_animation;
    a.stop.cancel();
    const bool finished = m_worker->waitForDone(kStopTimeoutMs);
    {
        std::lock_guard lock(a.notifyLock);
        a.notify = nullptr;
    }
    if (!finished) {
        // Gave up waiting: the worker keeps its own reference to what it uses and ends on its
        // own, unseen; the window goes on with fresh state.
        m_worker.reset();
        auto fresh = std::make_shared<Animation>();
        fresh->bytes = a.bytes;
        fresh->frames = a.frames;
        fresh->refused.assign(a.frames.size(), false);
        fresh->restart = a.restart;
        {
            QMutexLocker locker(&a.pictureLock);
            fresh->offscreen = a.offscreen.copy();
        }
        m_animation = std::move(fresh);
    }
}

void CAnimPictureWnd::Unload()
{
    // Comes first, because Stop still uses m_animation.
    Stop();
    m_single = QImage();
    m_animation.reset();
    m_isGif = false;
    m_loaded = false;
    m_background = Qt::white;
}

QImage CAnimPictureWnd::offscreenCopy() const
{
    if (!m_animation)
        return {};
    QMutexLocker locker(&m_animation->pictureLock);
    return m_animation->offscreen.copy();
}

void CAnimPictureWnd::paintEvent(QPaintEvent*)
{
    if (!m_loaded || !m_animation)
        return;
    QPainter painter(this);
    // Keeps a half-drawn frame from reaching the screen.
    QMutexLocker locker(&m_animation->pictureLock);
    painter.drawImage(QPoint(0, 0), m_animation->offscreen, QRect(0, 0, m_width, m_height));
}

} // namespace lmx
