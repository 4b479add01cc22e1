#pragma once

#include <QString>
#include <QUrl>

namespace lmx {

// The program's manual: HTML pages installed with it, opened in the user's browser. A topic is
// a page with an optional anchor ("final.html#cmd-200").
class HelpManual
{
public:
    // $LUMAREX_MANUAL_DIR when set; else share/lumarex/manual beside the program's bin/;
    // else the manual of the source tree the program was built from.
    static QString directory();
    static QUrl url(const QString& topic);

    static QString contentsTopic() { return QStringLiteral("index.html"); }
    // The topic of a numbered command; empty for a number that is no command.
    static QString commandTopic(int command);
    // The topic of a dialog by its class name ("CSort"); the contents for any other.
    static QString dialogTopic(const QString& className);
    static QString paneTopic(bool finalPane)
    {
        return finalPane ? QStringLiteral("final.html") : QStringLiteral("preliminary.html");
    }
    static QString directoryBarTopic() { return QStringLiteral("start.html#directory-bar"); }
    static QString statusBarTopic() { return QStringLiteral("start.html#status-bar"); }
    static QString toolbarTopic() { return QStringLiteral("start.html#toolbar"); }
};

} // namespace lmx
