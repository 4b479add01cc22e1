/*
 * Checks where a document's settings come from and how they become the defaults of later
 * documents. Defaults are loaded from a store over the built-in values, and a stored value that
 * counts as absent leaves the built-in one in force. A new document starts from the loaded result,
 * so loading has to come before the document is created. OnSaveDefaults goes the other way: after
 * a Yes it writes the document's settings to the store and changes what the next document starts
 * with. The last two tests check the setting tables on which this rests.
 */
#include "document/CLumarexDoc.h"
#include "document/SetSettings.h"
#include "support/DocumentFixture.h"
#include "support/TestProgram.h"

#include <QSettings>
#include <QTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyRegistryGivesBuiltinDefaults()
    {
        TestProgram program;
        program.defaults.load(program.store);
        ScriptedUserInterface ui;
        auto doc = program.newDocument(ui);
        const SetSettings& s = doc->settings();
        QCOMPARE(s, SetSettings::builtinDefaults());
        QCOMPARE(s.get(IntSetting::giView1), 160);
        QCOMPARE(s.get(IntSetting::giPrint5), 4);
        QCOMPARE(s.get(IntSetting::giPrint6), 5);
        QCOMPARE(s.get(IntSetting::giPrAdv8), 1080);
        QCOMPARE(s.get(IntSetting::giPrAdv9), 780);
        QCOMPARE(s.get(IntSetting::giDop1), 0);
        // The two defaults cover different fields: field 0 gives 1 and false, field 2 gives 1 and
        // true, field 5 gives 0 and true, field 11 gives 0 and false.
        for (int f = 0; f < kFieldCount; ++f) {
            QCOMPARE(s.get(viewField(f)), f < 3 ? 1 : 0);
            QCOMPARE(s.showFieldName(f), f >= 1 && f <= 10);
        }
        QCOMPARE(s.fieldName(0), u"Имя"_s);
        QCOMPARE(s.fieldName(10), u"Поле 10"_s);
        QCOMPARE(s.fieldName(12), u"Файл изображения"_s);
        QCOMPARE(s.get(StrSetting::gsDop2), u"Images\\"_s);
        QCOMPARE(s.get(StrSetting::gsDop1), u".RLE"_s);
    }

    void storedDefaultsOverBuiltins_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("expected");
        // giSelView2 is normalised on load: 7 becomes 0, but 5 is its absent marker and so gives
        // the built-in 1. The marker has to be tested before normalising, or 5 would become 0 as
        // well.
        QTest::newRow("giSelView2 7 -> 0") << u"giSelView2"_s << QVariant(7) << QVariant(0);
        QTest::newRow("giSelView2 5 is absent") << u"giSelView2"_s << QVariant(5) << QVariant(1);
        QTest::newRow("giSelView1 1") << u"giSelView1"_s << QVariant(1) << QVariant(1);
        QTest::newRow("giView1 0 is absent") << u"giView1"_s << QVariant(0) << QVariant(160);
        QTest::newRow("giView1 500") << u"giView1"_s << QVariant(500) << QVariant(500);
        QTest::newRow("giView10 not normalised") << u"giView10"_s << QVariant(3) << QVariant(3);
        QTest::newRow("giPrAdv6 2 kept") << u"giPrAdv6"_s << QVariant(2) << QVariant(2);
        QTest::newRow("giPrAdv7 -1 -> 0") << u"giPrAdv7"_s << QVariant(-1) << QVariant(0);
        QTest::newRow("giDop1 1") << u"giDop1"_s << QVariant(1) << QVariant(1);
        // Loading does not clamp to the setting's range, so a new range check there would break
        // this row.
        QTest::newRow("out of range taken") << u"giPrint5"_s << QVariant(99) << QVariant(99);
        QTest::newRow("empty header is absent")
            << u"gsPrAdv1"_s << QVariant(QString()) << QVariant(u"Текст колонтитула"_s);
        QTest::newRow("header") << u"gsPrAdv1"_s << QVariant(u"Архив"_s) << QVariant(u"Архив"_s);
        QTest::newRow("field name")
            << u"gsSelName2"_s << QVariant(u"Автор"_s) << QVariant(u"Автор"_s);
    }
    void storedDefaultsOverBuiltins()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        TestProgram program;
        {
            // The inner block destroys the QSettings object, which flushes the value to the file
            // before the store below opens it.
            QSettings raw(program.store.fileName(), QSettings::IniFormat);
            raw.setValue(u"Settings/"_s + name, stored);
        }
        ProfileStore store(program.store.fileName());
        program.defaults.load(store);
        const SetSettings s = program.defaults.initialSettings();
        // The name decides the type of the comparison: one that is not an integer setting is
        // looked up as a string setting, so each row must name an existing setting.
        if (auto i = intSettingByName(name))
            QCOMPARE(s.get(*i), expected.toInt());
        else
            QCOMPARE(s.get(*strSettingByName(name)), expected.toString());
    }

    void saveDefaultsAnsweredNoWritesNothing()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        doc->settings().set(IntSetting::giView1, 500);
        // The answer is queued before the call because OnSaveDefaults asks its question while it
        // runs.
        ui.answer(Answer::No);
        doc->OnSaveDefaults();
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages[0].text, u"Изменить настройки набора, используемые по умолчанию?\n"
                                      "Эти изменения будут отражены во всех новых наборах."_s);
        QCOMPARE(ui.messages[0].buttons, Buttons::YesNo);
        // Without the sync a value still held in memory could go unnoticed in the file.
        program.store.sync();
        QVERIFY(!program.store.contains(u"giView1"_s));
        // The defaults in memory must stay as they were too, not just the store.
        QCOMPARE(program.newDocument(ui)->settings().get(IntSetting::giView1), 160);
    }

    void saveDefaultsWritesEverySettingAndReachesNewSets()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        doc->settings().set(IntSetting::giView1, 500);
        doc->settings().set(IntSetting::giSelView3, 7);       // normalised on the way out
        doc->settings().set(IntSetting::giView10, 3);         // not normalised
        // A cleared header is written as an empty string, so its key exists, yet loading treats it
        // as absent and the next set gets the built-in text again.
        doc->settings().set(StrSetting::gsPrAdv1, QString()); // cleared header
        ui.answer(Answer::Yes);
        doc->OnSaveDefaults();
        // Saving defaults is not a change to the document itself, so it must not mark the set as
        // modified.
        QVERIFY(!doc->IsModified());

        ProfileStore reread(program.store.fileName());
        int written = 0;
        for (const SettingRef& ref : settingsInDefaultsOrder())
            written += reread.contains(ref.isString ? settingName(ref.strSetting())
                                                    : settingName(ref.intSetting()));
        QCOMPARE(written, kIntSettingCount + kStrSettingCount);
        // The second argument, 5, differs from both expected values, 0 and 3, so it cannot pass
        // for a stored result.
        QCOMPARE(reread.readInt(u"giSelView3"_s, 5), 0);
        QCOMPARE(reread.readInt(u"giView10"_s, 5), 3);
        QCOMPARE(reread.readString(u"gsPrAdv1"_s), QString());

        auto next = program.newDocument(ui);
        QCOMPARE(next->settings().get(IntSetting::giView1), 500);
        QCOMPARE(next->settings().get(IntSetting::giSelView3), 0);
        QCOMPARE(next->settings().get(StrSetting::gsPrAdv1), u"Текст колонтитула"_s);

        // A later run loads the same defaults from the store.
        TestProgram later;
        ProfileStore again(program.store.fileName());
        later.defaults.load(again);
        QCOMPARE(later.defaults.initialSettings().get(IntSetting::giView1), 500);
    }

    void defaultsOrderCoversEverySettingOnce()
    {
        // The set counts distinct names, so a setting left out of the order makes the total too
        // small.
        QSet<QString> seen;
        for (const SettingRef& ref : settingsInDefaultsOrder())
            seen.insert(ref.isString ? settingName(ref.strSetting())
                                     : settingName(ref.intSetting()));
        QCOMPARE(seen.size(), kIntSettingCount + kStrSettingCount);
        const auto order = settingsInDefaultsOrder();
        QCOMPARE(settingName(order.front().strSetting()), u"gsSelName1"_s);
        QCOMPARE(settingName(order.back().intSetting()), u"giDop1"_s);
    }

    void absentMarkersLieOutsideTheirRanges()
    {
        for (int i = 0; i < kIntSettingCount; ++i) {
            const IntSettingDef& d = definition(static_cast<IntSetting>(i));
            // A marker inside the range would make a valid stored value look absent and be
            // replaced by the built-in one. For giView1 the marker is 0 and the built-in value
            // 160.
            QVERIFY2(d.absentMarker < d.minimum || d.absentMarker > d.maximum,
                     qPrintable(QString::fromUtf16(d.name)));
            QVERIFY2(d.builtin >= d.minimum && d.builtin <= d.maximum,
                     qPrintable(QString::fromUtf16(d.name)));
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_document_settings.moc"
