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

namespace {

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

template <class Request>
ScriptedUserInterface::DialogHandler capture(Request* seen, bool ok = true,
                                             std::function<void(Request&)> change = {})
{
    return [=](DialogRequest& r) {
        auto& request = static_cast<Request&>(r);
        *seen = request;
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
        QTest::newRow("nothing") << qint64(0) << QStringLiteral("0.00 килобайт")
                                 << QStringLiteral("(0 байт)");
        QTest::newRow("exactly one megabyte")
            << qint64(1048576) << QStringLiteral("1024.00 килобайт")
            << QStringLiteral("(1048576 байт)");
        QTest::newRow("one byte more") << qint64(1048577) << QStringLiteral("1.00 мегабайт")
                                       << QStringLiteral("(1048577 байт)");
        QTest::newRow("five gigabytes, past 32 bits")
            << qint64(5368709120) << QStringLiteral("5120.00 мегабайт")
            << QStringLiteral("(5368709120 байт)");
    }
    // Real (sparse) files, split over two images so that the total is a sum.
    void sizeTexts()
    {
        QFETCH(qint64, bytes);
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.jpg"));
        const QString b = dir.filePath(QStringLiteral("b.jpg"));
        sparseFile(a, bytes / 2);
        sparseFile(b, bytes - bytes / 2);
        const SetSummary summary = summarizeFiles({a, b, dir.filePath(QStringLiteral("gone.jpg"))});
        QCOMPARE(summary.count, 3);
        QCOMPARE(summary.failures, 1);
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
        QCOMPARE(seen.directory, QStringLiteral("(Директория не выбрана)"));
        QCOMPARE(seen.count, QStringLiteral("0"));
        QCOMPARE(seen.size, QStringLiteral("0.00 килобайт"));
        QCOMPARE(seen.bytes, QStringLiteral("(0 байт)"));
        QCOMPARE(seen.failures, QStringLiteral("0"));
        QCOMPARE(ui.waitDepth, 0);

        sparseFile(program.path(QStringLiteral("p.png")), 2048);
        doc->currentDirectory() = program.dir.path() + u'/';
        addImage(doc->preliminarySet(), program.path(QStringLiteral("p.png")));
        addImage(doc->preliminarySet(), program.path(QStringLiteral("q.png")));
        ui.onDialog(capture(&seen, false));
        ShowPreliminaryInformation(*doc);
        QCOMPARE(seen.directory, program.dir.path() + u'/');
        QCOMPARE(seen.count, QStringLiteral("2"));
        QCOMPARE(seen.size, QStringLiteral("2.00 килобайт"));
        QCOMPARE(seen.failures, QStringLiteral("1"));
        QVERIFY(!doc->IsModified());
    }

    void finalDialogStates()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addImage(doc->finalSet(), program.path(QStringLiteral("none.jpg")));
        RightInfoRequest seen;
        ui.onDialog(capture(&seen));
        ShowFinalInformation(*doc);
        QCOMPARE(seen.manualSort, QStringLiteral("Выключен"));
        QCOMPARE(seen.filter, QStringLiteral("Не установлен"));
        QCOMPARE(seen.setFile, QStringLiteral("Пока не сохранён"));
        QCOMPARE(seen.count, QStringLiteral("1"));
        QCOMPARE(seen.failures, QStringLiteral("1"));
        // OK without touching the comment leaves the set unmodified.
        QVERIFY(!doc->IsModified());

        doc->OnManualSortOn();
        doc->setFilterActive(true);
        doc->setPathName(program.path(QStringLiteral("set.lmx")));
        ui.onDialog(capture(&seen));
        ShowFinalInformation(*doc);
        QCOMPARE(seen.manualSort, QStringLiteral("Включён!"));
        QCOMPARE(seen.filter, QStringLiteral("Установлен!"));
        QCOMPARE(seen.setFile, program.path(QStringLiteral("set.lmx")));
    }

    void commentStoredOnlyOnOkWhenChanged()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        doc->comment() = QStringLiteral("старый");
        RightInfoRequest seen;
        const auto edit = [](RightInfoRequest& r) { r.comment = QStringLiteral("новый"); };

        ui.onDialog(capture<RightInfoRequest>(&seen, false, edit));
        ShowFinalInformation(*doc);
        QCOMPARE(seen.comment, QStringLiteral("старый"));
        QCOMPARE(doc->comment(), QStringLiteral("старый"));
        QVERIFY(!doc->IsModified());

        ui.onDialog(capture<RightInfoRequest>(&seen, true, edit));
        ShowFinalInformation(*doc);
        QCOMPARE(doc->comment(), QStringLiteral("новый"));
        QVERIFY(doc->IsModified());
        QVERIFY(!doc->isUndoAvailable());
    }
};

QTEST_GUILESS_MAIN(TestSetInformation)
#include "tst_setops_setinfo.moc"
