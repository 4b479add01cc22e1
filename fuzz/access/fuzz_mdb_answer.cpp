// Any bytes as the database reader's answer, taken by the program's side of the protocol in
// pieces of changing size: rows come out as text, or the documented failure, never a read past
// the answer or an allocation it does not back. Byte 0 picks the rows or the definition answer.
#include "access/AccessError.h"
#include "access/AccessTableReader.h"
#include "access/MdbTableDefinition.h"

#include <cstddef>
#include <cstdint>

namespace {

// Hands the answer over a few bytes at a time, as a pipe would.
lmx::MdbAnswerReader::Source piecesOf(const std::uint8_t* data, std::size_t size)
{
    return [data, size, at = std::size_t(0), step = std::size_t(1)](QByteArray& buffer) mutable {
        if (at >= size)
            return false;
        const std::size_t n = std::min(size - at, step);
        buffer.append(reinterpret_cast<const char*>(data + at), qsizetype(n));
        at += n;
        step = step * 7 % 61 + 1;
        return true;
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > (1 << 20))
        return 0;
    try {
        if (data[0] & 1) {
            lmx::MdbAnswerReader answer(piecesOf(data + 1, size - 1));
            const lmx::MdbTableDefinition d = lmx::MdbTableDefinition::parse(answer);
            answer.finish();
            if (d.columns.size() > std::size_t(lmx::mdbprotocol::kMaxColumns))
                std::abort();
        } else {
            const lmx::AccessReadLimits limits{data[0] & 2 ? 10 : -1, data[0] & 4 ? 3 : -1};
            lmx::AccessTableReader reader(piecesOf(data + 1, size - 1), QLocale::c(), limits);
            lmx::AccessRow row;
            qint64 rows = 0;
            while (reader.next(row)) {
                if (int(row.size()) != reader.columnCount() ||
                    (limits.rows >= 0 && ++rows > limits.rows))
                    std::abort();
            }
        }
    } catch (const lmx::AccessError&) {
    }
    return 0;
}
