// Every dialog as a screen reader and a keyboard user meet it: each control has a role and a
// name in the accessible tree, and Tab reaches every control and comes back.
#include "EveryDialog.h"
#include "support/AccessibleTree.h"
#include "support/WindowsLeft.h"

#include <QApplication>
#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;

class TestDialogAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

    void cleanup() { lmx::test::verifyNoWindowsLeft(); }

    void everyControlHasANameAndARole()
    {
        const QStringList problems = m_dialogs.walk([](const QString&, QDialog& dialog) {
            QStringList found = lmx::test::accessibilityProblems(dialog);
            if (dialog.windowTitle().isEmpty())
                found.prepend(u"no title"_s);
            return found.join(u"; "_s);
        });
        for (const QString& problem : problems)
            qWarning("%s", qPrintable(problem));
        QVERIFY2(problems.isEmpty(), "see the warnings above");
    }

    void tabReachesEveryControl()
    {
        const QStringList problems = m_dialogs.walk([](const QString&, QDialog& dialog) {
            return lmx::test::tabProblems(dialog).join(u"; "_s);
        });
        for (const QString& problem : problems)
            qWarning("%s", qPrintable(problem));
        QVERIFY2(problems.isEmpty(), "see the warnings above");
    }

private:
    lmx::test::EveryDialog m_dialogs;
};

QTEST_MAIN(TestDialogAccessibility)
#include "tst_dialogs_accessibility.moc"
