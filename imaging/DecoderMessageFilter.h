#pragma once

namespace lmx {

// While one lives on a thread, the image readers' complaints about the file being decoded on
// that thread ("libpng error: Read Error", the JPEG and TIFF readers' warnings) are dropped:
// a broken file from anywhere is an expected failure, reported as an undecodable picture.
// Messages from other threads and every other message pass to the handler installed before.
class DecoderMessageFilter
{
public:
    DecoderMessageFilter();
    ~DecoderMessageFilter();
    DecoderMessageFilter(const DecoderMessageFilter&) = delete;
    DecoderMessageFilter& operator=(const DecoderMessageFilter&) = delete;
};

} // namespace lmx
