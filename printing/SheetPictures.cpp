#include "printing/SheetPictures.h"

#include "imaging/ImageDecoder.h"
#include "platform/Executor.h"
#include "platform/ImagePath.h"

#include <QThread>

#include <algorithm>
#include <deque>
#include <future>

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
    explicit State(int threads) : decoding(threads) {}

    QList<SheetPictureRequest> sequence;
    qsizetype next = 0; // the next of the sequence to be handed out
    qsizetype submitted = 0;
    qint64 budget = 0;
    Executor decoding;
    std::deque<std::future<SheetPicture>> ahead; // sequence[next], sequence[next + 1], ...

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
            ahead.push_back(decoding.submit([request] { return decodeSheetPicture(request); }));
            ++submitted;
        }
    }
};

PrefetchingSheetPictures::PrefetchingSheetPictures(QList<SheetPictureRequest> sequence,
                                                   qint64 budgetBytes, int threads)
    : m_state(std::make_unique<State>(threads > 0 ? threads
                                                  : std::max(1, QThread::idealThreadCount() - 1)))
{
    m_state->sequence = std::move(sequence);
    m_state->budget = budgetBytes;
    m_state->fill();
}

// Decodes already running finish into futures nobody reads; the executor waits for them.
PrefetchingSheetPictures::~PrefetchingSheetPictures() = default;

SheetPicture PrefetchingSheetPictures::take(const SheetPictureRequest& request)
{
    State& s = *m_state;
    if (s.next >= s.sequence.size() || !(s.sequence.at(s.next) == request))
        return decodeSheetPicture(request);
    std::future<SheetPicture> future = std::move(s.ahead.front());
    s.ahead.pop_front();
    ++s.next;
    s.fill();
    return future.get();
}

} // namespace lmx
