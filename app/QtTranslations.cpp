#include "app/QtTranslations.h"

#include "app/QtTranslationGaps.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace lmx {

bool installQtTranslations(QCoreApplication& application, const QLocale& locale)
{
    auto* translator = new QTranslator(&application);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    if (locale.language() == QLocale::Russian) {
        // Installed after Qt's own: asked first, it answers only what Qt's lacks.
        QCoreApplication::installTranslator(new QtTranslationGaps(&application));
    }
    return true;
}

} // namespace lmx
