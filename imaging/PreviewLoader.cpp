/*
 * Decodes preview pictures on the global thread pool, with at most one worker per loader. load()
 * puts its job into a single slot and starts a worker if none is running; run() empties the slot
 * until nothing waits and posts each result to the loader's thread. Tickets then weed out results
 * that a later load() or cancel() has overtaken.
 */
#include "imaging/PreviewLoader.h"

#include <QMutex>
#include <QThreadPool>

#include <optional>

namespace lmx {
namespace {

QMutex testDecoderMutex;
PreviewLoader::Decoder& testDecoder()
{
    static PreviewLoader::Decoder decoder;
    return decoder;
}

} // namespace

// Owned jointly by the loader and its worker, so a decode can outlast the loader. The mutex guards
// owner, next and running.
struct PreviewLoader::Shared
{
    struct Job
    {
        quint64 ticket = 0;
        QString path;
        int side = 0;
    };

    QMutex mutex;
    PreviewLoader* owner = nullptr; // cleared by the owner's destructor, under the mutex
    Decoder decoder;
    std::optional<Job> next;
    bool running = false;

    // One picture at a time, always the one asked for last.
    void run()
    {
        for (;;) {
            Job job;
            {
                QMutexLocker lock(&mutex);
                // running is cleared under the same lock that found the slot empty; otherwise
                // load() could leave a job with a worker about to quit.
                if (!next || !owner) {
                    next.reset();
                    running = false;
                    return;
                }
                job = std::move(*next);
                next.reset();
            }
            DecodedImage image;
            if (!job.path.isEmpty()) {
                const QString native = DecodedImage::nativePath(job.path);
                image.assign(decoder ? decoder(native, job.side)
                                     : ImageDecoder::decodeFile(native, job.side));
            }
            FileFactTexts facts = FileFactTexts::forImage(job.path, image);
            // Held while the event is posted, so the destructor cannot get past clearing owner in
            // between.
            QMutexLocker lock(&mutex);
            if (!owner)
                continue;
            PreviewLoader* target = owner;
            // Delivered only while the owner lives: its destruction drops events posted to it.
            QMetaObject::invokeMethod(
                target,
                [target, ticket = job.ticket, image = std::move(image), facts = std::move(facts)] {
                    // Runs on the loader's thread, like load() and cancel(), so these fields need
                    // no lock.
                    if (ticket != target->m_latest || !target->m_waiting)
                        return;
                    // Cleared before the signal, so a slot may call load() again.
                    target->m_waiting = false;
                    Q_EMIT target->loaded(image, facts);
                },
                Qt::QueuedConnection);
        }
    }
};

PreviewLoader::PreviewLoader(QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
    QMutexLocker lock(&testDecoderMutex);
    m_shared->decoder = testDecoder();
}

PreviewLoader::~PreviewLoader()
{
    // A decode still running finishes on its own and is dropped.
    QMutexLocker lock(&m_shared->mutex);
    m_shared->owner = nullptr;
    m_shared->next.reset();
}

void PreviewLoader::load(const QString& path, int boundingSide)
{
    m_waiting = true;
    const quint64 ticket = ++m_latest;
    QMutexLocker lock(&m_shared->mutex);
    m_shared->next = Shared::Job{ticket, path, std::max(0, boundingSide)};
    if (m_shared->running)
        return;
    m_shared->running = true;
    std::shared_ptr<Shared> shared = m_shared;
    QThreadPool::globalInstance()->start([shared] { shared->run(); });
}

void PreviewLoader::cancel()
{
    // Makes the result of a decode already under way stale.
    ++m_latest;
    m_waiting = false;
    QMutexLocker lock(&m_shared->mutex);
    m_shared->next.reset();
}

void PreviewLoader::setDecoderForTests(Decoder decoder)
{
    QMutexLocker lock(&testDecoderMutex);
    testDecoder() = std::move(decoder);
}

} // namespace lmx
