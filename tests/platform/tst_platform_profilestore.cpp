/*
 * Checks a store of integers and strings kept in an INI file: what comes back for missing or
 * unusable values, whether written values reach a second store, and where the file lies by
 * default. Callers name a value without its section; the store looks under Settings, as the file
 * prepared with plain QSettings shows.
 */
#include "platform/ProfileStore.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;

class TestProfileStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void absentValues()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"p.conf"_s);
        {
            // The inner scope destroys this QSettings, which writes the values to disk, before the
            // store opens the same file.
            QSettings raw(file, QSettings::IniFormat);
            raw.setValue(u"Settings/giView1"_s, 500);
            raw.setValue(u"Settings/giView2"_s, u"not a number"_s);
            raw.setValue(u"Settings/gsPrAdv1"_s, u"Шапка"_s);
            raw.setValue(u"Other/giView3"_s, 7); // another section does not count
        }
        ProfileStore store(file);
        QCOMPARE(store.readInt(u"giView1"_s, 0), 500);
        // Text that is not a number gives the caller's default of 100, not the 0 that a failed
        // conversion returns.
        QCOMPARE(store.readInt(u"giView2"_s, 100), 100);
        QCOMPARE(store.readInt(u"giView3"_s, 100), 100);
        QCOMPARE(store.readString(u"gsPrAdv1"_s), u"Шапка"_s);
        QCOMPARE(store.readString(u"gsPrAdv2"_s), QString());
    }

    void writesAreReadBack()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"p.conf"_s);
        {
            ProfileStore store(file);
            store.writeInt(u"giDop1"_s, 1);
            store.writeString(u"Path1"_s, u"/home/u/Фото/"_s);
            store.sync();
        }
        ProfileStore again(file);
        // The default of 5 differs from the written 1, so a value that was lost would show.
        QCOMPARE(again.readInt(u"giDop1"_s, 5), 1);
        QCOMPARE(again.readString(u"Path1"_s), u"/home/u/Фото/"_s);
    }

    void defaultLocationIsTheUsersConfiguration()
    {
        // The test runner points XDG_CONFIG_HOME at a temporary directory.
        ProfileStore store;
        QVERIFY2(store.fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")),
                 qPrintable(store.fileName()));
        QVERIFY(store.fileName().endsWith(u"Zantor/Lumarex.conf"_s));
    }
};

QTEST_GUILESS_MAIN(TestProfileStore)
#include "tst_platform_profilestore.moc"
