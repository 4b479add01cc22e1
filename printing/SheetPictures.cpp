#include "printing/SheetPictures.h"

#include "imaging/ImageDecoder.h"
#include "platform/ImagePath.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <deque>

namespace lmx {

SheetPicture decodeSheetPicture(const SheetPictureRequest& request)
{
    if (request.path.isEmpty())
        return {};
    ImageDecoder::Result result = ImageDecoder::decodeFile(
        resolveImagePath(request.path, request.setFilePath), std::max(1, request.side));
    if (!result.ok())
        return {};
    return {std::move(result.image), result.fullSize};
}

struct PrefetchingSheetPictures::State
{
    QList<SheetPictureRequest> sequence;
    qsizetype next = 0; // the next of the sequence to be handed out
    qsizetype submitted = 0;
    qint64 budget = 0;
    QThreadPool pool;
    std::deque<QFuture<SheetPicture>> ahead; // sequence[next], sequence[next + 1], ...

    // A decoded picture of side s holds at most s x s 32-bit pixels.
    static qint64 estimate(const SheetPictureRequest& r) { return qint64(r.side) * r.side * 4; }

    void fill()
    {
        qint64 held = 0;
        for (qsizetype i = next; i < submitted; ++i)
            held += estimate(sequence.at(i));
        // Always one in flight, whatever the budget, so that drawing and decoding overlap.
        while (submitted < sequence.size() &&
               (submitted == next || held + estimate(sequence.at(submitted)) <= budget)) {
            const SheetPictureRequest request = sequence.at(submitted);
            held += estimate(request);
            ahead.push_back(
                QtConcurrent::run(&pool, [request] { return decodeSheetPicture(request); }));
            ++submitted;
        }
    }
};

PrefetchingSheetPictures::PrefetchingSheetPictures(QList<SheetPictureRequest> sequence,
                                                   qint64 budgetBytes, int threads)
    : m_state(std::make_unique<State>())
{
    m_state->sequence = std::move(sequence);
    m_state->budget = budgetBytes;
    m_state->pool.setMaxThreadCount(threads > 0 ? threads
                                                : std::max(1, QThread::idealThreadCount() - 1));
    m_state->fill();
}

PrefetchingSheetPictures::~PrefetchingSheetPictures()
{
    // Decodes already running finish into futures nobody reads; the pool waits for them.
    m_state->pool.clear();
    m_state->pool.waitForDone();
}

SheetPicture PrefetchingSheetPictures::take(const SheetPictureRequest& request)
{
    State& s = *m_state;
    if (s.next >= s.sequence.size() || !(s.sequence.at(s.next) == request))
        return decodeSheetPicture(request);
    QFuture<SheetPicture> future = std::move(s.ahead.front());
    s.ahead.pop_front();
    ++s.next;
    s.fill();
    return future.result();
}

} // namespace lmx
