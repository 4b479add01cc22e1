// The GIF block walker over arbitrary bytes: counting and cutting frames must agree and stay
// inside the data, and a frame cut later from its place is the frame cut at once.
#include "imaging/GifBlockWalker.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A private copy so that the sanitizer sees the end of the data exactly.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const lmx::GifBlockWalker walker(bytes);
    const int count = walker.countFrames();
    const std::vector<lmx::GifFrame> frames = walker.extractFrames();
    const std::vector<lmx::GifFrame> places = walker.extractFrames(false);
    if (int(frames.size()) != count || places.size() != frames.size())
        std::abort();
    for (std::size_t i = 0; i < places.size(); ++i)
        if (!places[i].gif.isEmpty() || walker.cutFrame(places[i]) != frames[i].gif)
            std::abort();
    const qsizetype header = 13 + walker.globalColourTableSize();
    for (const lmx::GifFrame& frame : frames) {
        if (frame.gif.size() < header + 2 || frame.gif.back() != char(0x3B) ||
            frame.gif.size() > bytes.size() + 1)
            std::abort();
        (void)lmx::GifBlockWalker::waitMilliseconds(frame.delay);
    }
    return 0;
}
