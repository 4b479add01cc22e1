#pragma once

#include "imaging/ImageDecoder.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace lmx {

// Thumbnails for the panes, decoded off the user-interface thread. One per process, owned by
// the program; use it from the thread it lives in (the UI thread) only. Sides are in device
// pixels: a pane on a high-density screen asks for its side times the screen's ratio, so each
// ratio has entries of its own.
//
// request() never blocks on decoding: it looks the entry up by path, file size, modification
// time and side and returns at once. A miss queues a decode in a small worker pool and
// returns Pending; thumbnailReady(path, side) follows on the owner's thread when the entry is
// Ready or Failed. A failed decode stays Failed until the file changes. When more than 256
// requests wait, the oldest are given up without a signal: asking again queues them again,
// which a repaint of the rows on screen does by itself.
//
// A Ready image is the picture scaled to fit inside side x side keeping its proportions and
// never enlarged, so its size is the unstretched rectangle of FitIntoSquare(fullSize, side)
// (each side at least 1 pixel). The pane computes its own rectangle (stretching small
// pictures when the settings ask) from fullSize and draws the image into it.
//
// Thumbnails are also read from and written to the freedesktop cache
// ($XDG_CACHE_HOME/thumbnails, "normal" for sides up to 128, "large" up to 256, "x-large" up
// to 512, "xx-large" up to 1024) so that file managers and this program share them.
//
// Ahead of the user, prefetch() makes the freedesktop thumbnails of whole lists of pictures:
// only while no request waits, in a pool of its own whose threads run at a lower CPU and I/O
// priority and stand still between pieces of input while a request is decoded. Group 0 (the
// preliminary set) goes before group 1 (the final set). A new list for a group replaces the old one
// at once: queued work is dropped, running decodes finish unseen. A list is only paths; nothing
// made in the background stays in memory. A picture that failed is not tried again until the file
// changes; one whose thumbnail could not be written is tried again by the next list.
class ThumbnailCache : public QObject
{
    Q_OBJECT
public:
    enum class State { Pending, Ready, Failed };

    struct Thumbnail
    {
        State state = State::Pending;
        QImage image;   // Ready only
        QSize fullSize; // Ready only: the upright size of the whole picture
        int depth = 0;  // Ready only: storedDepth() of the file (no name overrides)
    };

    struct Options
    {
        int workers = defaultWorkers();
        qint64 memoryBudgetBytes = 128LL * 1024 * 1024;
        // What the pictures being made ahead may hold together while they are decoded, as their
        // headers tell; the panes' requests are never held back by it.
        qint64 aheadDecodeBudgetBytes = 160LL * 1024 * 1024;
        bool useFreedesktopCache = true;
        QString freedesktopRoot; // empty: $XDG_CACHE_HOME/thumbnails (or ~/.cache/thumbnails)
        // Tests: a stand-in for the picture decoder.
        std::function<ImageDecoder::Result(const QString& path, int side)> decoder;
    };
    // One worker per core the machine has, at least two.
    static int defaultWorkers();

    explicit ThumbnailCache(QObject* parent = nullptr);
    ThumbnailCache(const Options& options, QObject* parent = nullptr);
    ~ThumbnailCache() override;

    Thumbnail request(const QString& path, int side);

    // The list of group 0 or 1 to make ahead, from startAt on and then from its beginning.
    // The same list again (same listId and side) only moves where the work goes on; no paths
    // under the current listId drop the list.
    void prefetch(int group, quint64 listId, const QStringList& paths, int side,
                  qsizetype startAt = 0);
    void setPrefetchEnabled(bool on);
    // The window is drawing a frame: work ahead stands still at its next pause until the event
    // loop is back, so that the frame and the threads it hands its fills to find free cores.
    void holdAheadForFrame();
    // A long run the user waits for (a print) needs the cores: work ahead stands still at its
    // next pause from holdAhead() until the matching releaseAhead(). Holds nest.
    void holdAhead();
    void releaseAhead();
    // Asked before each picture made ahead: the user's setting, which may change meanwhile.
    void setPrefetchRule(std::function<bool()> allowed);
    bool prefetchEnabled() const;
    // Pictures of the current lists done (made, found made, failed, or not written this time)
    // and in all; of those done, the ones whose thumbnail is in the shared cache.
    int prefetchDone() const;
    int prefetchMade() const;
    int prefetchTotal() const;

    // Drop every entry of one file (after a rename, copy over or delete).
    void invalidate(const QString& path);
    // Drop everything and forget queued requests (settings change).
    void clear(); // also drops the lists made ahead
    // Drop every entry of one side and forget its queued requests: no pane shows it any more.
    void dropSide(int side);

    // Tests and benchmarks: wait until no decode is queued or running, for the panes or ahead,
    // and the results are delivered (true), or the time ran out. Lists made ahead count until
    // they are through, unless the work ahead is switched off meanwhile.
    bool waitForIdle(int msecs);
    qint64 memoryUsedBytes() const;

    // freedesktop file name of a path: md5 of its file:// URI in lower-case hex, ".png".
    static QString freedesktopFileName(const QString& absolutePath);

Q_SIGNALS:
    void thumbnailReady(const QString& path, int side);
    // After each picture made ahead, and with done == total when the lists are through.
    void prefetchProgress(int done, int total);

private:
    void pumpAhead();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace lmx
