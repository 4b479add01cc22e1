#pragma once

#include <QLocale>

class QCoreApplication;

namespace lmx {

// Installs Qt's own translations (qtbase_*.qm) for `locale` into the application, so that the
// standard buttons and dialogs speak the desktop's language beside the program's Russian
// texts. False when Qt has none for that language; the texts stay English then.
bool installQtTranslations(QCoreApplication& application, const QLocale& locale);

} // namespace lmx
