#pragma once

#include <QDateTime>
#include <QString>

namespace lmx {

class CLumarexDoc;
class IDesktopShell;

// cmd::SendMail: the set file as the attachment of a new message. A set that is modified or
// was never saved goes as a copy of its current state, written into a directory of its own
// under `scratchDirectory` (the saved file, its name and the modified flag stay as they are).
// The process's current directory is the same afterwards. False when nothing was sent.
bool OnFileSendMail(CLumarexDoc& doc, IDesktopShell& shell, const QString& scratchDirectory);

// The copies of earlier sends that the mail program has long read: everything under
// `scratchDirectory` last changed before `olderThan`.
void removeStaleMailCopies(const QString& scratchDirectory, const QDateTime& olderThan);

} // namespace lmx
