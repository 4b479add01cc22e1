#include "setops/Utf8Blocks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LMX_UTF8_BLOCKS 1
#endif

namespace lmx::csv {
namespace {

qsizetype encodeNothing(const char16_t*, qsizetype, char*&, Utf8BlockMode)
{
    return 0;
}

#if defined(LMX_UTF8_BLOCKS)

// For each set of two-byte characters among eight (bit i: character i), the shuffle that keeps
// one byte of every one-byte character and both of every other, and the bytes kept.
struct CompactTable
{
    alignas(16) unsigned char shuffle[256][16];
    unsigned char length[256];
};

constexpr CompactTable makeCompactTable()
{
    CompactTable table{};
    for (int mask = 0; mask < 256; ++mask) {
        int n = 0;
        for (int lane = 0; lane < 8; ++lane) {
            table.shuffle[mask][n++] = static_cast<unsigned char>(2 * lane);
            if ((mask >> lane) & 1)
                table.shuffle[mask][n++] = static_cast<unsigned char>(2 * lane + 1);
        }
        table.length[mask] = static_cast<unsigned char>(n);
        for (; n < 16; ++n)
            table.shuffle[mask][n] = 0x80; // a zero byte, past the kept ones
    }
    return table;
}

constexpr CompactTable kCompact = makeCompactTable();

// Stores the bytes of the eight characters at `in` at `out` and gives which of them took two
// bytes, or -1 (storing nothing) when the block holds a stop or a wider character.
template <bool Quoted>
__attribute__((target("ssse3"), always_inline)) inline int encodeBlock(const char16_t* in,
                                                                       char* out, __m128i sep)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i quote = _mm_set1_epi16('"');
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i isQuote = _mm_cmpeq_epi16(v, quote);
    __m128i bad = _mm_andnot_si128(
        _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xF800))), zero), _mm_set1_epi16(-1));
    if constexpr (!Quoted) {
        const __m128i lineEnd = _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('\r')),
                                             _mm_cmpeq_epi16(v, _mm_set1_epi16('\n')));
        bad = _mm_or_si128(bad,
                           _mm_or_si128(_mm_or_si128(isQuote, _mm_cmpeq_epi16(v, sep)), lineEnd));
    }
    if (_mm_movemask_epi8(bad) != 0)
        return -1;
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))), zero);
    const __m128i lead = _mm_or_si128(_mm_srli_epi16(v, 6), _mm_set1_epi16(0xC0));
    const __m128i first = _mm_or_si128(_mm_and_si128(ascii, v), _mm_andnot_si128(ascii, lead));
    __m128i second = _mm_or_si128(_mm_and_si128(v, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80));
    __m128i oneByte = ascii;
    if constexpr (Quoted) {
        // A quote as a character of two bytes, both quotes.
        second = _mm_or_si128(_mm_and_si128(isQuote, quote), _mm_andnot_si128(isQuote, second));
        oneByte = _mm_andnot_si128(isQuote, ascii);
    }
    const __m128i pairs = _mm_or_si128(first, _mm_slli_epi16(second, 8));
    const int twoByte = ~_mm_movemask_epi8(_mm_packs_epi16(oneByte, zero)) & 0xFF;
    const __m128i shuffle =
        _mm_load_si128(reinterpret_cast<const __m128i*>(kCompact.shuffle[twoByte]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(pairs, shuffle));
    return twoByte;
}

template <bool Quoted>
__attribute__((target("ssse3"))) qsizetype encodeSsse3(const char16_t* in, qsizetype count,
                                                       char*& out, Utf8BlockMode mode)
{
    const __m128i sep = _mm_set1_epi16(short(mode.separator));
    qsizetype k = 0;
    int lastTwoByte = 0;
    for (; count - k >= 8; k += 8) {
        const int twoByte = encodeBlock<Quoted>(in + k, out, sep);
        if (twoByte < 0)
            return k;
        out += kCompact.length[twoByte];
        lastTwoByte = twoByte;
    }
    if (k == count || k == 0)
        return k;
    // The last few characters as the end of a block of the last eight, stored over the bytes
    // of those before them (the end of the block before), which it encodes alike.
    const int overlap = int(8 - (count - k));
    const int overlapBytes = kCompact.length[lastTwoByte >> (8 - overlap)] - 8 + overlap;
    const int twoByte = encodeBlock<Quoted>(in + count - 8, out - overlapBytes, sep);
    if (twoByte < 0)
        return k;
    out += kCompact.length[twoByte] - overlapBytes;
    return count;
}

qsizetype encodeWithShuffle(const char16_t* in, qsizetype count, char*& out, Utf8BlockMode mode)
{
    return mode.quoted ? encodeSsse3<true>(in, count, out, mode)
                       : encodeSsse3<false>(in, count, out, mode);
}

#endif

} // namespace

Utf8BlockEncoder utf8BlockEncoder()
{
#if defined(LMX_UTF8_BLOCKS)
    static const Utf8BlockEncoder chosen = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") ? Utf8BlockEncoder(encodeWithShuffle)
                                               : Utf8BlockEncoder(encodeNothing);
    }();
    return chosen;
#else
    return encodeNothing;
#endif
}

} // namespace lmx::csv
