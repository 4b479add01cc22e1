// lumarex-raw BUDGET_BYTES: reads a camera raw file on standard input and answers where its
// embedded preview lies (imaging/RawProtocol.h). The only code that links LibRaw: its parser
// is old C++ fed with files from anywhere and has been seen to crash on crafted ones, so it runs
// in a process of its own whose failure is one picture without a preview.
#include "imaging/RawProtocol.h"

#include <libraw/libraw.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using lmx::rawprotocol::Answer;
using lmx::rawprotocol::Kind;

void quietData(void*, const char*, const int) {}
void quietMemory(void*, const char*, const char*) {}

// Sees which of LibRaw's writers it chose for the preview; a preview it would make by decoding
// camera data is none.
class PreviewLocator : public LibRaw
{
public:
    PreviewLocator() : LibRaw(LIBRAW_OPIONS_NO_DATAERR_CALLBACK) {}

    Kind kind() const
    {
        if (thumb_load_raw != nullptr)
            return Kind::None;
        if (write_thumb == &PreviewLocator::jpeg_thumb)
            return Kind::Jpeg;
        if (write_thumb == &PreviewLocator::ppm_thumb)
            return Kind::Rgb8;
        return Kind::None;
    }
};

bool readAll(int fd, std::vector<char>& out, std::size_t limit)
{
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (out.size() + std::size_t(got) > limit)
            return false;
        out.insert(out.end(), chunk, chunk + got);
    }
}

bool writeAll(int fd, const void* data, std::size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = ::write(fd, at, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        at += put;
        size -= std::size_t(put);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const long long budget = std::atoll(argv[1]);
    if (budget <= 0)
        return 2;
    std::vector<char> file;
    if (!readAll(STDIN_FILENO, file, std::size_t(2) << 30))
        return 1;
    Answer answer{};
    std::memcpy(answer.magic, lmx::rawprotocol::kMagic, sizeof answer.magic);
    answer.kind = std::uint32_t(Kind::None);
    // The processor carries large tables: on the heap.
    auto raw = std::make_unique<PreviewLocator>();
    raw->set_dataerror_handler(quietData, nullptr);
    raw->set_memerror_handler(quietMemory, nullptr);
    raw->imgdata.params.max_raw_memory_mb = unsigned(std::max<long long>(1, budget >> 20));
    if (!file.empty() && raw->open_buffer(file.data(), file.size()) == LIBRAW_SUCCESS) {
        const libraw_thumbnail_t& t = raw->imgdata.thumbnail;
        const libraw_image_sizes_t& s = raw->imgdata.sizes;
        answer.kind = std::uint32_t(raw->kind());
        answer.flip = s.flip;
        const long long offset = raw->get_internal_data_pointer()->internal_data.toffset;
        answer.offset = offset < 0 ? ~std::uint64_t(0) : std::uint64_t(offset);
        answer.length = t.tlength;
        answer.width = s.width;
        answer.height = s.height;
        answer.thumbWidth = t.twidth;
        answer.thumbHeight = t.theight;
    }
    return writeAll(STDOUT_FILENO, &answer, sizeof answer) ? 0 : 1;
}
