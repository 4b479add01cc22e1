#pragma once

#include <QString>

namespace lmx {

// What the core asks of the desktop beyond questions and dialogs: opening a file with the
// program associated with its type and handing a file to the mail program. The program
// implements it with xdg-open and xdg-email; tests with a recording double.
class IDesktopShell
{
public:
    virtual ~IDesktopShell();

    // False when the file is missing, no program is associated with its type, or the opener
    // could not be started.
    virtual bool openWithAssociatedProgram(const QString& path) = 0;
    // Whether a mail program can be reached at all (the send command is disabled otherwise).
    virtual bool mailAvailable() const = 0;
    // Opens a new message with the file attached; false when the mail program could not be
    // started. The mail program reads the file later: it must stay in place.
    virtual bool sendMail(const QString& attachment, const QString& subject) = 0;
};

} // namespace lmx
