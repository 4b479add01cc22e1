#pragma once

#include "platform/UserInterface.h"

namespace lmx {

// Dialog 160: the path mode (giDop1), the prefix of relative paths (gsDop2) and the
// additional extension (gsDop1) in and out on OK. currentDirectory goes in, and comes back
// whatever the dialog ends with: choosing a folder changes the process's current directory
// at once, also when the dialog is then cancelled.
class AdditionalSettingsRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("CNastrDop"); }

    int pathMode = 0;
    QString prefix;
    QString extension;
    QString currentDirectory;
    // Whether the program makes every thumbnail of a folder ahead (registry value giDop2, never
    // in the set file).
    int thumbnailsAhead = 1;
    // Whether the scan also takes today's photo formats (HEIC, AVIF, WebP, camera raw files;
    // registry value giDop3, never in the set file).
    int modernFormats = 0;
    // Whether "add all" takes the fields the program wrote into the pictures' XMP (registry
    // value giDop4, never in the set file).
    int fieldsFromXmp = 1;
};

} // namespace lmx
