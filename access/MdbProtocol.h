#pragma once

#include <cstdint>

// What the database reader (tools/lumarex-mdb, the only code that links libmdb) answers on its
// standard output. Its answer is untrusted: the program reads it with MdbAnswerReader, which
// checks every tag and length, and treats anything else, like any exit other than 0, as a
// database that cannot be read.
//
//   lumarex-mdb rows DB TABLE COLUMNS ROWS        a table, else a saved select query
//   lumarex-mdb select DB STATEMENT COLUMNS ROWS  a statement for libmdb's SQL engine
//       magic, Integer row count the definition states, Integer definition page,
//       Integer n, n x Text column name,
//       then per row: Row and n values; then End and Integer number of rows.
//       At most COLUMNS (all when negative) columns and ROWS rows (all when negative).
//   lumarex-mdb definition DB TABLE               what the export's writer takes from libmdb
//       magic, Integer definition page, Integer logical indexes, Integer real indexes,
//       Bool the table has a validation rule, Integer n,
//       then per column in libmdb's order: Row, Integer type, Bool required,
//       Bool validation rule, Bool default value; then End and Integer n.
//
// After the 8-byte magic the answer is a run of items, each a one-byte tag and its payload
// (integers and reals little endian). Error and a Text reason may stand anywhere after the
// magic; the helper then ends with exit code 1.
namespace lmx::mdbprotocol {

constexpr char kMagic[8] = {'L', 'M', 'X', 'M', 'D', 'B', '0', '1'};

enum Tag : std::uint8_t {
    Null = 0x01,     // no payload
    Bool = 0x02,     // 1 byte, 0 or 1
    Integer = 0x03,  // int64
    Currency = 0x04, // int64, units of 1/10000
    Single = 0x05,   // float32
    Double = 0x06,   // float64
    Date = 0x07,     // float64, days since 30.12.1899
    Text = 0x08,     // uint32 n, then n UTF-16 code units (little endian)
    Decimal = 0x09,  // uint32 n, then n ASCII bytes as "-12.3400"
    NoText = 0x0A,   // a value without a text form (binary, OLE, attachment)
    Row = 0x20,
    End = 0x21,
    Error = 0x22, // then Text
};

// More than any column count or value a database can hold; larger is a broken answer.
constexpr std::int64_t kMaxColumns = 4096;
constexpr std::uint32_t kMaxValueBytes = std::uint32_t(1) << 30;

constexpr int kExitRefused = 1; // the database was refused: the answer ends with Error
constexpr int kExitUsage = 2;

} // namespace lmx::mdbprotocol
