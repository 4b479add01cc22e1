// The summaries of both sets and the comment of the final set.
#include "setops/LeftInfoRequest.h"
#include "setops/RightInfoRequest.h"
#include "setops/SetInformation.h"
#include "setops/SetSummary.h"
#include "support/DocumentFixture.h"
#include "support/TestProgram.h"

#include <QFile>
#include <QTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

// Fills only name and path. The name is whatever follows the last slash, so the path has to use
// '/' as its separator.
void addImage(CRecordTable& set, const QString& path)
{
    std::array<QString, kFieldCount> f;
    f[FieldName] = path.section(u'/', -1);
    f[FieldImageFile] = path;
    set.appendFields(f);
}

// A file of the given size that takes no disk space.
void sparseFile(const QString& path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY2(file.resize(size), qPrintable(file.errorString()));
}

// Builds a dialog handler that copies the request as it was opened, then applies the change and
// answers with ok. The handler keeps only the pointer, so the object behind it must outlive the
// dialog. The static_cast does not check the type, so the caller must pair the handler with the
// dialog that Request belongs to.
template <class Request>
ScriptedUserInterface::DialogHandler capture(Request* seen, bool ok = true,
                                             std::function<void(Request&)> change = {})
{
    return [=](DialogRequest& r) {
        auto& request = static_cast<Request&>(r);
        *seen = request;
        // The copy is taken before this point, so it shows what the dialog offered and not what
        // the scripted user made of it. An empty function means no change.
        if (change)
            change(request);
        return ok;
    };
}

} // namespace

class TestSetInformation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizeTexts_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("full");
        QTest::newRow("nothing") << qint64(0) << u"0.00 килобайт"_s << u"(0 байт)"_s;
        QTest::newRow("exactly one megabyte")
            << qint64(1048576) << u"1024.00 килобайт"_s << u"(1048576 байт)"_s;
        // The unit changes only above 1048576 bytes: exactly that many still read as 1024.00
        // kilobytes, and one more reads as 1.00 megabyte.
        QTest::newRow("one byte more")
            << qint64(1048577) << u"1.00 мегабайт"_s << u"(1048577 байт)"_s;
        // 5368709120 / 1048576 is 5120. A total held in 32 bits would wrap around and give a far
        // smaller figure.
        QTest::newRow("five gigabytes, past 32 bits")
            << qint64(5368709120) << u"5120.00 мегабайт"_s << u"(5368709120 байт)"_s;
    }
    // Real (sparse) files, split over two images so that the total is a sum.
    void sizeTexts()
    {
        QFETCH(qint64, bytes);
        QTemporaryDir dir;
        const QString a = dir.filePath(u"a.jpg"_s);
        const QString b = dir.filePath(u"b.jpg"_s);
        sparseFile(a, bytes / 2);
        // Taking the rest instead of a second half keeps odd totals whole: 1048577 splits into
        // 524288 and 524289.
        sparseFile(b, bytes - bytes / 2);
        // The absent file is counted as an image and as a failure but adds nothing to the size.
        const SetSummary summary = summarizeFiles({a, b, dir.filePath(u"gone.jpg"_s)});
        QCOMPARE(summary.count, 3);
        QCOMPARE(summary.failures, 1);
        // QTEST compares with the named column of the current data row, so no separate fetch is
        // needed.
        QTEST(summary.sizeText(), "size");
        QTEST(summary.bytesText(), "full");
    }

    void preliminaryDialogTexts()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        LeftInfoRequest seen;
        ui.onDialog(capture(&seen));
        ShowPreliminaryInformation(*doc);
        // Without a directory the dialog shows a placeholder, while the counts and sizes are still
        // given as zeros.
        QCOMPARE(seen.directory, u"(Директория не выбрана)"_s);
        QCOMPARE(seen.count, u"0"_s);
        QCOMPARE(seen.size, u"0.00 килобайт"_s);
        QCOMPARE(seen.bytes, u"(0 байт)"_s);
        QCOMPARE(seen.failures, u"0"_s);
        QCOMPARE(ui.waitDepth, 0);

        sparseFile(program.path(u"p.png"_s), 2048);
        doc->currentDirectory() = program.dir.path() + u'/';
        addImage(doc->preliminarySet(), program.path(u"p.png"_s));
        // This file is not created, so the set has two images, one failure and a size that comes
        // from p.png alone: 2048 / 1024 = 2.00.
        addImage(doc->preliminarySet(), program.path(u"q.png"_s));
        ui.onDialog(capture(&seen, false));
        ShowPreliminaryInformation(*doc);
        QCOMPARE(seen.directory, program.dir.path() + u'/');
        QCOMPARE(seen.count, u"2"_s);
        QCOMPARE(seen.size, u"2.00 килобайт"_s);
        QCOMPARE(seen.failures, u"1"_s);
        QVERIFY(!doc->IsModified());
    }

    void finalDialogStates()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        setUpFinalSet(*doc, [&](FinalSetChange& change) {
            addImage(change.set(), program.path(u"none.jpg"_s));
        });
        RightInfoRequest seen;
        ui.onDialog(capture(&seen));
        ShowFinalInformation(*doc);
        QCOMPARE(seen.manualSort, u"Выключен"_s);
        QCOMPARE(seen.filter, u"Не установлен"_s);
        QCOMPARE(seen.setFile, u"Пока не сохранён"_s);
        QCOMPARE(seen.diskVersion, QString());
        QCOMPARE(seen.count, u"1"_s);
        QCOMPARE(seen.failures, u"1"_s);
        // OK without touching the comment leaves the set unmodified.
        QVERIFY(!doc->IsModified());

        doc->OnManualSortOn();
        filterToAll(*doc);
        doc->setPathName(program.path(u"set.lmx"_s));
        ui.onDialog(capture(&seen));
        ShowFinalInformation(*doc);
        QCOMPARE(seen.manualSort, u"Включён!"_s);
        QCOMPARE(seen.filter, u"Установлен!"_s);
        QCOMPARE(seen.setFile, program.path(u"set.lmx"_s));

        QVERIFY(doc->OnSaveDocument(program.path(u"set.lmx"_s)));
        ui.onDialog(capture(&seen));
        ShowFinalInformation(*doc);
        QCOMPARE(seen.diskVersion, u"Та же версия, что в окне"_s);
        QVERIFY(QFile::remove(program.path(u"set.lmx"_s)));
        ui.onDialog(capture(&seen));
        ShowFinalInformation(*doc);
        QCOMPARE(seen.diskVersion, u"Файла нет на диске"_s);
    }

    void commentStoredOnlyOnOkWhenChanged()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        doc->comment() = u"старый"_s;
        RightInfoRequest seen;
        // The lambda is no std::function, so the template argument cannot be deduced from it; the
        // calls below name the request type explicitly.
        const auto edit = [](RightInfoRequest& r) { r.comment = u"новый"_s; };

        ui.onDialog(capture<RightInfoRequest>(&seen, false, edit));
        ShowFinalInformation(*doc);
        // The dialog opened with the stored comment, and cancelling drops the edited one.
        QCOMPARE(seen.comment, u"старый"_s);
        QCOMPARE(doc->comment(), u"старый"_s);
        QVERIFY(!doc->IsModified());

        ui.onDialog(capture<RightInfoRequest>(&seen, true, edit));
        ShowFinalInformation(*doc);
        QCOMPARE(doc->comment(), u"новый"_s);
        QVERIFY(doc->IsModified());
        // A changed comment marks the document as modified but offers no undo step.
        QVERIFY(!doc->isUndoAvailable());
    }
};

QTEST_GUILESS_MAIN(TestSetInformation)
#include "tst_setops_setinfo.moc"
