#pragma once

#include "imaging/DecodedImage.h"
#include "imaging/FileFacts.h"
#include "imaging/ImageDecoder.h"
#include "platform/CancelToken.h"
#include "platform/Executor.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace lmx {

// The pictures of the dialogs' previews, decoded on a worker thread at the size they are
// shown at. Only the latest request counts: a request made while a decode runs replaces the
// one still waiting (a key held down in a list decodes no picture it has passed), and the
// result of an earlier request is never handed out. Closing the dialog never waits for a decode:
// one still running finishes unseen.
class PreviewLoader : public QObject
{
    Q_OBJECT
public:
    using Decoder = std::function<ImageDecoder::Result(const QString& path, int boundingSide)>;

    explicit PreviewLoader(QObject* parent = nullptr);
    ~PreviewLoader() override;

    // Decodes the file reduced to fit boundingSide x boundingSide (device pixels; 0 decodes it
    // whole); loaded() follows. An empty path fails like an unreadable file.
    void load(const QString& path, int boundingSide);
    // Forgets the current request: nothing is handed out for it.
    void cancel();
    bool isLoading() const { return m_waiting; }
    // Tests and benchmarks: true once no decode runs or waits and its result is on its way.
    bool waitForDecodes(int msecs = -1) { return m_work.waitForDone(msecs); }

    // Tests and benchmarks: the decoder every loader made from now on calls on its worker
    // thread instead of the picture decoder; an empty function restores it.
    static void setDecoderForTests(Decoder decoder);

Q_SIGNALS:
    // The latest request ended. The facts are the edit dialog's texts for the file.
    void loaded(const lmx::DecodedImage& image, const lmx::FileFactTexts& facts);

private:
    Decoder m_decoder;
    CancelToken m_latest;
    bool m_waiting = false;
    Executor m_work{1, Executor::Priority::Normal, Executor::Ending::LetRunningFinish};
};

} // namespace lmx
