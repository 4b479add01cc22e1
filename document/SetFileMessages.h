#pragma once

#include <QDateTime>
#include <QString>

namespace lmx {

// The framework's report for a set file that does not parse.
QString unexpectedFileFormatMessage();
// When a set file on disk was changed, in the user's locale, to the second.
QString fileChangeTimeText(const QDateTime& modified);
// Why a save over a set file that someone else changed was not made.
QString saveRefusedMessage(const QString& path, const QDateTime& modified);

} // namespace lmx
