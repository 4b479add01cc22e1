// Opening the manual at the topic of what the user is in.
#include "app/CLumarexApp.h"

#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/HelpManual.h"
#include "app/ShellServices.h"

#include <QFileInfo>
#include <QUrl>

namespace lmx {

void CLumarexApp::openHelpTopic(const QString& topic)
{
    const QUrl url = HelpManual::url(topic);
    if (!QFileInfo::exists(url.toLocalFile()) || !m_services->openUrl(url))
        showMessage(QStringLiteral("Failed to launch help."), Buttons::Ok, MessageIcon::Warning);
}

QString CLumarexApp::currentHelpTopic() const
{
    if (!m_mainFrame)
        return HelpManual::contentsTopic();
    if (CChildFrame* frame = m_mainFrame->activeChildFrame()) {
        if (CSetView* view = frame->activeView())
            return HelpManual::paneTopic(view == frame->finalPane());
    }
    return HelpManual::contentsTopic();
}

} // namespace lmx
