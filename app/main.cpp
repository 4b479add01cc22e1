/*
 * Sets up the Qt application, runs the program object's start, event loop and exit steps in that
 * order, and returns the loop's result.
 */
#include "app/CLumarexApp.h"
#include "app/QtTranslations.h"
#include "app/TerminationSignals.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zantor"));
    QApplication::setApplicationName(lmx::CLumarexApp::applicationName());
    QApplication::setDesktopFileName(QStringLiteral("lumarex"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/lumarex.svg")));
    lmx::installQtTranslations(application, QLocale::system());

    // Read after QApplication is built, which takes out the options meant for Qt; the first entry
    // is the program's own name.
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    lmx::CLumarexApp app{lmx::CLumarexApp::Options{}};
    // A refused start skips both the event loop and ExitInstance().
    if (!app.InitInstance(arguments))
        return app.exitCode();
    // Declared after app and so destroyed before it; the signals still end in quit() while
    // ExitInstance() runs.
    const lmx::TerminationSignals signals;
    const int result = QApplication::exec();
    app.ExitInstance();
    return result;
}
