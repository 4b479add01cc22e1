#include "platform/ProfileStore.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace lmx;

class TestProfileStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void absentValues()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"p.conf"_qs);
        {
            QSettings raw(file, QSettings::IniFormat);
            raw.setValue(u"Settings/giView1"_qs, 500);
            raw.setValue(u"Settings/giView2"_qs, u"not a number"_qs);
            raw.setValue(u"Settings/gsPrAdv1"_qs, u"Шапка"_qs);
            raw.setValue(u"Other/giView3"_qs, 7); // another section does not count
        }
        ProfileStore store(file);
        QCOMPARE(store.readInt(u"giView1"_qs, 0), 500);
        QCOMPARE(store.readInt(u"giView2"_qs, 100), 100);
        QCOMPARE(store.readInt(u"giView3"_qs, 100), 100);
        QCOMPARE(store.readString(u"gsPrAdv1"_qs), u"Шапка"_qs);
        QCOMPARE(store.readString(u"gsPrAdv2"_qs), QString());
    }

    void writesAreReadBack()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"p.conf"_qs);
        {
            ProfileStore store(file);
            store.writeInt(u"giDop1"_qs, 1);
            store.writeString(u"Path1"_qs, u"/home/u/Фото/"_qs);
            store.sync();
        }
        ProfileStore again(file);
        QCOMPARE(again.readInt(u"giDop1"_qs, 5), 1);
        QCOMPARE(again.readString(u"Path1"_qs), u"/home/u/Фото/"_qs);
    }

    void defaultLocationIsTheUsersConfiguration()
    {
        // The test runner points XDG_CONFIG_HOME at a temporary directory.
        ProfileStore store;
        QVERIFY2(store.fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")),
                 qPrintable(store.fileName()));
        QVERIFY(store.fileName().endsWith(u"Zantor/Lumarex.conf"_qs));
    }
};

QTEST_GUILESS_MAIN(TestProfileStore)
#include "tst_platform_profilestore.moc"
