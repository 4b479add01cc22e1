#pragma once

#include <QByteArray>
#include <QString>

namespace lmx {

class MdbAnswerWriter;

// Writes what libmdb makes of the user table `name` (compared without regard to case): its
// definition page, index counts and the properties the export's writer heeds, in the form of
// the reader's "definition" answer after its magic. Throws AccessError.
void writeTableDefinition(const QByteArray& nativePath, const QString& name, MdbAnswerWriter& out);

} // namespace lmx
