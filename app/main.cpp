#include "app/CLumarexApp.h"
#include "app/QtTranslations.h"
#include "app/TerminationSignals.h"
#include "platform/FileNameBytes.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    // The usage is printed without a display, as on a terminal of a machine without one.
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(lmx::CLumarexApp::usage(), stdout);
        return 0;
    }
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zantor"));
    QApplication::setApplicationName(lmx::CLumarexApp::applicationName());
    QApplication::setDesktopFileName(QStringLiteral("lumarex"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/lumarex.svg")));
    lmx::installQtTranslations(application, QLocale::system());

    // From the bytes (what Qt has left of argv): its own decoding loses names not in UTF-8.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(lmx::fileNameFromBytes(argv[i]));

    lmx::CLumarexApp app{lmx::CLumarexApp::Options{}};
    if (!app.InitInstance(arguments))
        return app.exitCode();
    const lmx::TerminationSignals signals;
    const int result = QApplication::exec();
    app.ExitInstance();
    return result;
}
