#include "dialogs/CFillMetadata.h"
#include "dialogs/CXmpReport.h"
#include "dialogs/DialogRegistry.h"
#include "document/Fields.h"
#include "document/SetSettings.h"
#include "support/WindowsLeft.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// Screenshots for the documentation: LUMAREX_SCREENSHOTS names the directory to write to.
void screenshot(QWidget& widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("LUMAREX_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    widget.show();
    QCoreApplication::processEvents();
    widget.grab().save(QDir(dir).filePath(name));
}

} // namespace

class TestMetadataDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }

    void isRegistered() { QVERIFY(DialogRegistry::instance().find(u"CFillMetadata"_s)); }

    // The request's choice is shown, the example follows the source, and OK hands back what
    // the controls say.
    void showsAndHandsBackTheChoice()
    {
        FillMetadataRequest request;
        const SetSettings settings = SetSettings::builtinDefaults();
        // The last field is left out: with kFieldCount at 13 the loop appends 12 names, which is
        // the count the field box must show.
        for (int f = 0; f < kFieldCount - 1; ++f)
            request.fieldNames.append(settings.fieldName(f));
        request.field = 3;
        request.source = MetadataSource::Exposure;
        request.clearMissing = true;
        CFillMetadata dialog(request);
        QCOMPARE(dialog.fieldBox()->count(), 12);
        QCOMPARE(dialog.fieldBox()->currentText(), settings.fieldName(3));
        QCOMPARE(dialog.sourceBox()->count(), metadataSources().size());
        QCOMPARE(dialog.sourceBox()->currentText(), u"Экспозиция (выдержка, диафрагма, ISO)"_s);
        QCOMPARE(dialog.exampleLabel()->text(), u"Например: 1/250 с, f/5.6, ISO 200"_s);
        QVERIFY(dialog.clearBox()->isChecked());

        dialog.fieldBox()->setCurrentIndex(7);
        dialog.sourceBox()->setCurrentIndex(5);
        dialog.clearBox()->setChecked(false);
        QCOMPARE(dialog.exampleLabel()->text(), u"Например: 55.7558, 37.6173"_s);
        // A fresh request, not the one the dialog was built from, so the values checked below come
        // from store() and not from the input.
        FillMetadataRequest out;
        dialog.store(out);
        QCOMPARE(out.field, 7);
        QCOMPARE(out.source, MetadataSource::GpsPosition);
        QVERIFY(!out.clearMissing);

        // The checks are over by now; going back to the first source only sets the picture for the
        // screenshot.
        dialog.sourceBox()->setCurrentIndex(0);
        screenshot(dialog, u"dialog-fill-metadata.png"_s);
    }

    // The report of the XMP commands: the counts, and the refusals only when there are some.
    void xmpReportShowsCountsAndRefusals()
    {
        QVERIFY(DialogRegistry::instance().find(u"CXmpReport"_s));
        XmpReportRequest request;
        request.title = u"Запись полей в XMP"_s;
        request.summary = u"Записей: 2. Записано файлов: 1, без изменений: 0, отказано: 1."_s;
        request.refusals = {u"/фото/b.jpg.xmp: XMP не удаётся разобрать"_s};
        CXmpReport dialog(request);
        QCOMPARE(dialog.windowTitle(), request.title);
        QCOMPARE(dialog.summaryText(), request.summary);
        QCOMPARE(dialog.refusals(), request.refusals);
        screenshot(dialog, u"dialog-xmp-report.png"_s);
        request.refusals.clear();
        CXmpReport clean(request);
        QVERIFY(clean.refusals().isEmpty());
        QVERIFY(clean.findChildren<QLabel*>().size() == 1);
    }
};

QTEST_MAIN(TestMetadataDialog)
#include "tst_dialogs_metadata.moc"
