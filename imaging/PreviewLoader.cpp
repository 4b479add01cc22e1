#include "imaging/PreviewLoader.h"

#include <QMutex>

namespace lmx {
namespace {

QMutex testDecoderMutex;
PreviewLoader::Decoder& testDecoder()
{
    static PreviewLoader::Decoder decoder;
    return decoder;
}

struct Loaded
{
    DecodedImage image;
    FileFactTexts facts;
};

} // namespace

PreviewLoader::PreviewLoader(QObject* parent) : QObject(parent)
{
    QMutexLocker lock(&testDecoderMutex);
    m_decoder = testDecoder();
}

PreviewLoader::~PreviewLoader() = default;

void PreviewLoader::load(const QString& path, int boundingSide)
{
    m_waiting = true;
    // One picture at a time, always the one asked for last: the one still queued is dropped.
    m_work.dropQueued();
    m_latest.cancel();
    m_latest = CancelToken();
    const CancelToken token = m_latest;
    const int side = std::max(0, boundingSide);
    m_work.runThen(
        this,
        [decoder = m_decoder, path, side] {
            Loaded out;
            if (!path.isEmpty()) {
                const QString native = DecodedImage::nativePath(path);
                out.image.assign(decoder ? decoder(native, side)
                                         : ImageDecoder::decodeFile(native, side));
            }
            out.facts = FileFactTexts::forImage(path, out.image);
            return out;
        },
        [this, token](Loaded out) {
            if (token.isCancelled() || !m_waiting)
                return;
            m_waiting = false;
            Q_EMIT loaded(out.image, out.facts);
        });
}

void PreviewLoader::cancel()
{
    m_latest.cancel();
    m_waiting = false;
    m_work.dropQueued();
}

void PreviewLoader::setDecoderForTests(Decoder decoder)
{
    QMutexLocker lock(&testDecoderMutex);
    testDecoder() = std::move(decoder);
}

} // namespace lmx
