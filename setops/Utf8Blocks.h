#pragma once

#include <QtGlobal>

namespace lmx::csv {

// UTF-16 into UTF-8 eight characters at a time, for the common text of one script mixed with
// ASCII. Encodes from `in` while each block of eight (the last one may be shorter) holds only
// characters below U+0800 and none of the stop characters, and returns how many characters it
// encoded, `out` moved past their bytes. Each block stores 16 bytes: the caller leaves room
// for 16 bytes more than those encoded.
struct Utf8BlockMode
{
    char16_t separator = 0;
    // Inside quotes: a quote is written twice and nothing else stops the blocks. Outside
    // them a quote, the separator, CR and LF stop them (the field needs quotes).
    bool quoted = false;
};
using Utf8BlockEncoder = qsizetype (*)(const char16_t* in, qsizetype count, char*& out,
                                       Utf8BlockMode mode);

// The encoder for this processor, chosen once; without the processor's byte shuffle one that
// encodes nothing.
Utf8BlockEncoder utf8BlockEncoder();

} // namespace lmx::csv
