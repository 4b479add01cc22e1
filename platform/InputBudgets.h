#pragma once

#include <QtGlobal>

// What one input may cost at most, whatever its bytes say. Every reader takes its limit from
// here; each limit has a test at its boundary.
namespace lmx::budget {

// No catalogue comes near it: 30000 records of thirteen fields of a thousand characters are
// 390 MB. A larger set file is refused from its size before a byte is read.
constexpr qint64 kMaxSetFileBytes = qint64(512) << 20;

// A CSV file fills a set; it may be no larger than one.
constexpr qint64 kMaxCsvFileBytes = kMaxSetFileBytes;

// The description of a set that `make` writes from.
constexpr qint64 kMaxSetJsonBytes = kMaxSetFileBytes;

// The widest sheet a spreadsheet writes. A first line of more cells is no header the import
// could take; it is refused at the first cell past the limit, before the rest is split.
constexpr qsizetype kMaxCsvHeaderCells = 16384;

// No character of a sheet's text advances less than a tenth of its line height (the narrowest
// glyphs of Arial advance a sixth): characters past the printable width that many to a line
// could never show, so they are neither laid out nor drawn.
constexpr int kMaxCharsPerLineHeight = 10;

// A picture file is read whole before it is decoded. None a decoder would take is larger: the
// largest picture it may make is 1 GiB, and no format stores one in more than twice that.
constexpr qint64 kMaxPictureFileBytes = qint64(2) << 30;

// A metafile asked for at its own size is drawn no larger than this on its longer side: a
// screen's width in device pixels. It is a drawing, drawn again at any size asked for.
constexpr int kMaxUnaskedMetafileSide = 4096;

} // namespace lmx::budget
