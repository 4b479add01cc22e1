// The commands that write the records' fields to their pictures' XMP and read them back, over a
// file side that stands in for the sidecars.
#include "document/XmpFieldMapping.h"
#include "platform/ProfileStore.h"
#include "setops/Adding.h"
#include "setops/ProgressRequest.h"
#include "setops/XmpExchange.h"
#include "setops/XmpReportRequest.h"
#include "support/DocumentFixture.h"
#include "support/TestProgram.h"

#include <QHash>
#include <QMutex>
#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;
using namespace lmx::test;

namespace {

ScriptedUserInterface::DialogHandler runSteps(qsizetype cancelAfter = -1)
{
    return [=](DialogRequest& r) {
        auto& request = dynamic_cast<ProgressRequest&>(r);
        const qsizetype n = cancelAfter < 0 ? request.total : cancelAfter;
        for (qsizetype i = 0; i < n; ++i)
            request.step(i);
        request.done = n;
        return cancelAfter < 0;
    };
}

ScriptedUserInterface::DialogHandler keepReport(XmpReportRequest* seen)
{
    return [=](DialogRequest& r) {
        *seen = dynamic_cast<XmpReportRequest&>(r);
        return true;
    };
}

// Records p0..p(n-1) with field 3 "f3-<i>", pictures /pics/p<i>.jpg.
void addPictures(CLumarexDoc& doc, int n)
{
    for (int i = 0; i < n; ++i) {
        std::array<QString, kFieldCount> f;
        f[FieldName] = u"p%1"_s.arg(i);
        f[3] = u"f3-%1"_s.arg(i);
        f[FieldImageFile] = u"/pics/p%1.jpg"_s.arg(i);
        appendToFinalSet(doc, f);
    }
}

// Sidecars in memory: what was written to each picture, and the values each one gives.
struct FakeSidecars
{
    QMutex lock;
    QHash<QString, QList<XmpRecord>> written;
    QHash<QString, XmpReadOutcome> files;
    QSet<QString> refusing;

    XmpWriter writer()
    {
        return [this](const QString& picture, const XmpRecord& record) {
            QMutexLocker locked(&lock);
            written[picture].append(record);
            if (refusing.contains(picture))
                return XmpWriteOutcome{XmpWriteOutcome::Status::Refused, picture + u".xmp"_s,
                                       u"не разбирается"_s};
            return XmpWriteOutcome{written[picture].size() > 1 ? XmpWriteOutcome::Status::Unchanged
                                                               : XmpWriteOutcome::Status::Written,
                                   picture + u".xmp"_s,
                                   {}};
        };
    }
    XmpReader reader()
    {
        return [this](const QString& picture, const std::array<QString, kXmpMappableFields>&) {
            return files.value(picture);
        };
    }
};

XmpReadOutcome giving(std::initializer_list<std::pair<int, QString>> values)
{
    XmpReadOutcome o;
    o.status = XmpReadOutcome::Status::Read;
    for (const auto& [field, value] : values)
        o.values[size_t(field)] = value;
    return o;
}

} // namespace

class TestXmpExchange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only the shown records go out, with their fields and the set's names; two records of one
    // picture go in their order, on every core as through the progress.
    void writesTheShownRecords_data()
    {
        QTest::addColumn<bool>("showProgress");
        QTest::newRow("progress") << true;
        QTest::newRow("every core") << false;
    }
    void writesTheShownRecords()
    {
        QFETCH(bool, showProgress);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addPictures(*doc, 6);
        setFinalField(*doc, FieldImageFile, 4, u"/pics/p1.jpg"_s);
        filterTo(*doc, {1, 4, 5});
        FakeSidecars sidecars;
        sidecars.refusing.insert(u"/pics/p5.jpg"_s);
        if (showProgress)
            ui.onDialog(runSteps());
        const XmpWriteReport report = writeXmpOfShownRecords(*doc, sidecars.writer(), showProgress);
        QCOMPARE(report.records, 3);
        QCOMPARE(report.written, 1);
        QCOMPARE(report.unchanged, 1);
        QCOMPARE(report.refused.size(), 1);
        QCOMPARE(report.refused.first().file, u"/pics/p5.jpg.xmp"_s);
        QCOMPARE(sidecars.written.keys().size(), 2);
        const QList<XmpRecord>& p1 = sidecars.written.value(u"/pics/p1.jpg"_s);
        QCOMPARE(p1.size(), 2);
        QCOMPARE(p1.at(0).values[0], u"p1"_s);
        QCOMPARE(p1.at(1).values[0], u"p4"_s);
        QCOMPARE(p1.at(1).values[3], u"f3-4"_s);
        QCOMPARE(p1.at(0).names[1], doc->settings().fieldName(1));
        QVERIFY(!doc->IsModified());
        QVERIFY(!doc->isUndoAvailable());
    }

    // The command asks once whether to embed, and hands the answer to the file side; Cancel
    // there writes nothing. The report tells what was written and why a file was refused,
    // also after a Cancel in the progress.
    void commandAsksOnceAndReports_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("cancelAfter");
        QTest::addColumn<QString>("summary");
        QTest::newRow("sidecars") << int(Answer::No) << -1
                                  << u"Записей: 3. Записано файлов: 2, без изменений: 0, "
                                     "отказано: 1."_s;
        QTest::newRow("embedded") << int(Answer::Yes) << -1
                                  << u"Записей: 3. Записано файлов: 2, без изменений: 0, "
                                     "отказано: 1."_s;
        QTest::newRow("cancelled in the progress")
            << int(Answer::No) << 1
            << u"Записей: 3. Записано файлов: 1, без изменений: 0, отказано: 0.\nЗапись "
               "прервана; уже записанные файлы остались записанными."_s;
        QTest::newRow("cancelled at the question") << int(Answer::Cancel) << -1 << QString();
    }
    void commandAsksOnceAndReports()
    {
        QFETCH(int, answer);
        QFETCH(int, cancelAfter);
        QFETCH(QString, summary);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addPictures(*doc, 3);
        FakeSidecars sidecars;
        sidecars.refusing.insert(u"/pics/p2.jpg"_s);
        QList<bool> embedAsked;
        ui.answer(Answer(answer));
        XmpReportRequest report;
        if (Answer(answer) != Answer::Cancel) {
            ui.onDialog(runSteps(cancelAfter));
            ui.onDialog(keepReport(&report));
        }
        WriteFieldsToXmp(*doc, [&](bool embed) {
            embedAsked.append(embed);
            return sidecars.writer();
        });
        QVERIFY2(ui.unexpected.isEmpty(), qPrintable(ui.unexpected));
        QVERIFY(ui.scriptExhausted());
        QCOMPARE(ui.messageTexts(), QStringList{xmp_text::embedQuestion()});
        // Embedding changes the originals: Enter must not choose it.
        QCOMPARE(ui.messages.first().buttons, lmx::Buttons::YesNoCancelDefaultNo);
        if (Answer(answer) == Answer::Cancel) {
            QVERIFY(embedAsked.isEmpty());
            QVERIFY(sidecars.written.isEmpty());
            return;
        }
        QCOMPARE(embedAsked, QList<bool>{Answer(answer) == Answer::Yes});
        QCOMPARE(report.summary, summary);
        QCOMPARE(report.refusals, cancelAfter < 0
                                      ? QStringList{u"/pics/p2.jpg.xmp: не разбирается"_s}
                                      : QStringList());
    }

    // Values read fill their fields, a field without one keeps its value, with one undo point
    // that brings the set back; under a filter they go back to the full set.
    void readsIntoTheShownRecords()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addPictures(*doc, 4);
        filterTo(*doc, {0, 2, 3});
        FakeSidecars sidecars;
        sidecars.files.insert(u"/pics/p0.jpg"_s, giving({{3, QString()}, {5, u"Самара"_s}}));
        sidecars.files.insert(u"/pics/p1.jpg"_s, giving({{5, u"hidden"_s}}));
        sidecars.files.insert(u"/pics/p2.jpg"_s, XmpReadOutcome{XmpReadOutcome::Status::Refused,
                                                                {},
                                                                u"/pics/p2.xmp"_s,
                                                                u"не разбирается"_s});
        const CRecordTable before = doc->finalSet();
        ui.onDialog(runSteps());
        XmpReportRequest report;
        ui.onDialog(keepReport(&report));
        QVERIFY(ReadFieldsFromXmp(*doc, sidecars.reader()));
        QVERIFY2(ui.unexpected.isEmpty(), qPrintable(ui.unexpected));
        QCOMPARE(report.summary, u"Записей: 3. Прочитано из XMP: 1 (изменено записей: 1), без "
                                 "XMP: 1, отказано: 1."_s);
        QCOMPARE(report.refusals, QStringList{u"/pics/p2.xmp: не разбирается"_s});
        QCOMPARE(doc->finalSet().field(3, 0), QString());
        QCOMPARE(doc->finalSet().field(5, 0), u"Самара"_s);
        QCOMPARE(doc->finalSet().field(3, 1), u"f3-2"_s);
        QCOMPARE(doc->fullSet().field(5, 0), u"Самара"_s);
        QCOMPARE(doc->fullSet().field(5, 1), QString());
        QVERIFY(doc->IsModified());
        QVERIFY(doc->isUndoAvailable());
        ui.answer(Answer::Yes);
        doc->OnUndoLastAction();
        QCOMPARE(doc->finalSet(), before);
    }

    // Cancel while reading changes nothing, and neither does XMP that says what the set says.
    void cancelOrNothingNewChangesNothing_data()
    {
        QTest::addColumn<int>("cancelAfter");
        QTest::newRow("cancelled") << 1;
        QTest::newRow("nothing new") << -1;
    }
    void cancelOrNothingNewChangesNothing()
    {
        QFETCH(int, cancelAfter);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addPictures(*doc, 2);
        FakeSidecars sidecars;
        sidecars.files.insert(u"/pics/p0.jpg"_s,
                              giving({{3, cancelAfter < 0 ? u"f3-0"_s : u"new"_s}}));
        const CRecordTable before = doc->finalSet();
        ui.onDialog(runSteps(cancelAfter));
        XmpReportRequest report;
        if (cancelAfter < 0)
            ui.onDialog(keepReport(&report));
        QVERIFY(!ReadFieldsFromXmp(*doc, sidecars.reader()));
        QVERIFY(ui.scriptExhausted());
        QCOMPARE(doc->finalSet(), before);
        QVERIFY(!doc->IsModified());
        QVERIFY(!doc->isUndoAvailable());
    }

    // "Add all" brings the fields the pictures carry (the date entered too), after the
    // placeholders of a first record; the program's setting turns it off, Cancel adds nothing.
    void addAllTakesTheFieldsOfTheXmp_data()
    {
        QTest::addColumn<bool>("settingOn");
        QTest::addColumn<int>("cancelAfter");
        QTest::newRow("on") << true << -1;
        QTest::newRow("off") << false << -1;
        QTest::newRow("cancelled") << true << 1;
    }
    void addAllTakesTheFieldsOfTheXmp()
    {
        QFETCH(bool, settingOn);
        QFETCH(int, cancelAfter);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        for (const QString& name : {u"a.jpg"_s, u"b.jpg"_s}) {
            std::array<QString, kFieldCount> f;
            f[FieldName] = name;
            f[FieldImageFile] = u"/pics/"_s + name;
            doc->preliminarySet().appendFields(f);
        }
        program.store.writeInt(kAddingReadsXmpValue, settingOn ? 1 : 0);
        FakeSidecars sidecars;
        sidecars.files.insert(
            u"/pics/b.jpg"_s,
            giving({{0, u"Закат"_s}, {1, u"описание"_s}, {FieldDateEntered, u"01.02.2003"_s}}));
        if (settingOn)
            ui.onDialog(runSteps(cancelAfter));
        QCOMPARE(OnAddAll(*doc, sidecars.reader()), cancelAfter < 0);
        QVERIFY2(ui.unexpected.isEmpty(), qPrintable(ui.unexpected));
        if (cancelAfter >= 0) {
            QVERIFY(doc->finalSet().isEmpty());
            return;
        }
        const CRecordTable& set = doc->finalSet();
        QCOMPARE(set.recordCount(), 2);
        QCOMPARE(set.field(1, 0), u"(Здесь могут быть данные)"_s);
        QCOMPARE(set.field(FieldName, 1), settingOn ? u"Закат"_s : u"b.jpg"_s);
        QCOMPARE(set.field(1, 1), settingOn ? u"описание"_s : QString());
        QCOMPARE(set.field(FieldDateEntered, 1),
                 settingOn ? u"01.02.2003"_s : set.field(FieldDateEntered, 0));
        QCOMPARE(set.field(FieldImageFile, 1), u"/pics/b.jpg"_s);
    }

    void emptySetIsRefused()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        FakeSidecars sidecars;
        QVERIFY(!ReadFieldsFromXmp(*doc, sidecars.reader()));
        WriteFieldsToXmp(*doc, [&](bool) { return sidecars.writer(); });
        QCOMPARE(ui.messageTexts(),
                 (QStringList{u"Набор изображений пуст!"_s, u"Набор изображений пуст!"_s}));
    }

    // The mapping lives in the program's settings: absent values give the built-in choice,
    // "none" is kept, a property is fed by one field only.
    void mappingInTheProfileStore()
    {
        TestProgram program;
        ProfileStore& store = program.store;
        QCOMPARE(XmpFieldMapping::load(store), XmpFieldMapping::builtIn());
        XmpFieldMapping m = XmpFieldMapping::builtIn();
        QCOMPARE(m.property(0), XmpProperty::Title);
        QCOMPARE(m.property(1), XmpProperty::Description);
        QCOMPARE(m.property(2), XmpProperty::Subject);
        m.assign(5, XmpProperty::Title);
        m.assign(1, XmpProperty::None);
        m.assign(12, XmpProperty::City); // the picture's own field feeds nothing
        QCOMPARE(m.property(0), XmpProperty::None);
        QCOMPARE(m.field(XmpProperty::Title), std::optional<int>(5));
        QCOMPARE(m.property(12), XmpProperty::None);
        m.save(store);
        QCOMPARE(XmpFieldMapping::load(store), m);
        store.writeStringIn(XmpFieldMapping::kSection, u"Field8"_s, u"dc:title"_s);
        store.writeStringIn(XmpFieldMapping::kSection, u"Field3"_s, u"dc:nonsense"_s);
        const XmpFieldMapping edited = XmpFieldMapping::load(store);
        QCOMPARE(edited.field(XmpProperty::Title), std::optional<int>(5));
        QCOMPARE(edited.property(7), XmpProperty::None);
        QCOMPARE(edited.property(2), XmpProperty::Subject);
        for (const XmpProperty p : xmpProperties())
            QCOMPARE(xmpPropertyByName(xmpPropertyName(p)), std::optional<XmpProperty>(p));
    }
};

QTEST_GUILESS_MAIN(TestXmpExchange)
#include "tst_setops_xmp.moc"
