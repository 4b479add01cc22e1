// The commands the program object answers: new, open, recent files, exit, about, help and
// print setup.
#include "app/CLumarexApp.h"

#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "app/HelpManual.h"
#include "app/HelpMode.h"
#include "app/PrintController.h"
#include "dialogs/CMyAbout.h"
#include "dialogs/DialogFit.h"
#include "document/CommandIds.h"

#include <array>

namespace lmx {

std::span<const CommandEntry<CLumarexApp>> CLumarexApp::commandTable()
{
    using E = CommandEntry<CLumarexApp>;
    static constexpr std::array table{
        E{cmd::New, [](CLumarexApp& a, int) { a.OnFileNew(); }, nullptr, "CLumarexApp::OnFileNew"},
        E{cmd::Open, [](CLumarexApp& a, int) { a.OnFileOpen(); }, nullptr,
          "CLumarexApp::OnFileOpen"},
        E{cmd::RecentFileFirst,
          [](CLumarexApp& a, int command) {
              const qsizetype i = command - cmd::RecentFileFirst;
              if (i < a.m_recent.entries().size())
                  a.OpenDocumentFile(a.m_recent.entries()[i]);
          },
          nullptr, "CLumarexApp::OnOpenRecentFile",
          cmd::RecentFileFirst + commands::kRecentFileCount - 1},
        E{cmd::Exit,
          [](CLumarexApp& a, int) {
              if (a.m_mainFrame)
                  a.m_mainFrame->close();
          },
          nullptr, "CLumarexApp::OnAppExit"},
        E{cmd::About,
          [](CLumarexApp& a, int) {
              CMyAbout box(a.m_mainFrame.get());
              fitToTitleAndContent(box);
              box.exec();
          },
          nullptr, "CLumarexApp::OnAppAbout"},
        E{cmd::HelpIndex, [](CLumarexApp& a, int) { a.openHelpTopic(HelpManual::contentsTopic()); },
          nullptr, "CLumarexApp::OnHelpIndex"},
        E{cmd::Help, [](CLumarexApp& a, int) { a.openHelpTopic(a.currentHelpTopic()); }, nullptr,
          "CLumarexApp::OnHelp"},
        E{cmd::ContextHelp, [](CLumarexApp& a, int) { a.m_helpMode->enter(); }, nullptr,
          "CLumarexApp::OnContextHelp"},
        E{cmd::PrintSetup,
          [](CLumarexApp& a, int) {
              if (a.m_mainFrame)
                  a.m_mainFrame->printing().OnFilePrintSetup();
          },
          nullptr, "CLumarexApp::OnFilePrintSetup"},
    };
    return table;
}

std::optional<BoundCommand> CLumarexApp::command(int command)
{
    return bindCommand(commandTable(), *this, command);
}

void CLumarexApp::notifyNotAvailable(const QString& what)
{
    showMessage(QStringLiteral("«%1»: эта функция пока недоступна.").arg(what), Buttons::Ok,
                MessageIcon::Information);
}

} // namespace lmx
