// Sending a set by mail, through a copy the mail program may read whenever it likes.
#include "app/CLumarexApp.h"

#include "app/ShellServices.h"
#include "document/SendMail.h"

#include <QDateTime>
#include <QStandardPaths>

namespace lmx {

bool CLumarexApp::sendByMail(CLumarexDoc& doc)
{
    // The mail program reads the copy whenever it likes: copies go after a day.
    const QString scratch = mailScratchDirectory();
    removeStaleMailCopies(scratch, QDateTime::currentDateTime().addDays(-1));
    return OnFileSendMail(doc, *m_services, scratch);
}

QString CLumarexApp::mailScratchDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/mail");
}

} // namespace lmx
