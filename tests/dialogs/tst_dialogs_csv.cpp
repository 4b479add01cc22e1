#include "dialogs/CCsvExport.h"
#include "dialogs/CCsvImport.h"
#include "dialogs/DialogRegistry.h"
#include "document/SetSettings.h"
#include "support/WindowsLeft.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

// The import matches header texts against these names, so the headers in the sample file have to
// agree with the built-in defaults.
QStringList defaultFieldNames()
{
    QStringList names;
    const SetSettings settings = SetSettings::builtinDefaults();
    for (int f = 0; f < kFieldCount; ++f)
        names.append(settings.fieldName(f));
    return names;
}

// Screenshots for the documentation: LUMAREX_SCREENSHOTS names the directory to write to.
void screenshot(QWidget& widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("LUMAREX_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    widget.show();
    // Lets layout and pending events finish before the widget is grabbed.
    QCoreApplication::processEvents();
    widget.grab().save(QDir(dir).filePath(name));
}

QStringList headerTexts(const QTableWidget* table)
{
    // Expects a header item in every column, since horizontalHeaderItem() returns null where none
    // was set.
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c)
        texts.append(table->horizontalHeaderItem(c)->text());
    return texts;
}

} // namespace

class TestCsvDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }
    void bothDialogsAreRegistered()
    {
        QVERIFY(DialogRegistry::instance().find(u"CsvImport"_s));
        QVERIFY(DialogRegistry::instance().find(u"CsvExport"_s));
    }

    // The preview maps the columns as the import does and follows the chosen separator.
    void importPreviewFollowsTheSeparator()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"photos.csv"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Covers three cases at once: a byte order mark before the first name, a separator inside
        // quotes, which must not split the cell, and a third column that matches no field and is
        // left out.
        file.write(u"\uFEFFИмя;Поле 2;Заметки\r\nкот.jpg;\"Мурзик; рыжий\";x\r\nпёс.jpg;Шарик, "
                   u"белый;y\r\n"_s.toUtf8());
        // Closing flushes the data, which the dialog then reads through the path.
        file.close();
        CsvDialogRequest request(CsvDialogRequest::Kind::Import);
        request.path = path;
        request.fieldNames = defaultFieldNames();
        CCsvImport dialog(request);
        QTableWidget* preview = dialog.previewTable();
        QCOMPARE(headerTexts(preview), (QStringList{u"Имя"_s, u"Поле 2"_s}));
        QCOMPARE(preview->rowCount(), 2);
        QCOMPARE(preview->item(0, 1)->text(), u"Мурзик; рыжий"_s);
        QVERIFY2(dialog.summaryLabel()->text().contains(u"точка с запятой"_s),
                 qPrintable(dialog.summaryLabel()->text()));
        QVERIFY2(
            dialog.summaryLabel()->text().endsWith(u"Пропускаются столбцы без поля: Заметки."_s),
            qPrintable(dialog.summaryLabel()->text()));
        screenshot(dialog, u"dialog-csv-import.png"_s);

        // Read with commas the first row names no field: columns go by position.
        QComboBox* separator = dialog.separatorBox();
        // Looked up by value, so the order of the entries in the box does not matter.
        separator->setCurrentIndex(separator->findData(int(csv::Separator::Comma)));
        // The header line now counts as data, so there are three rows. The last line splits at its
        // only comma, and the space after it is kept.
        QCOMPARE(preview->rowCount(), 3);
        QCOMPARE(preview->item(2, 0)->text(), u"пёс.jpg;Шарик"_s);
        QCOMPARE(preview->item(2, 1)->text(), u" белый;y"_s);
        CsvDialogRequest out(CsvDialogRequest::Kind::Import);
        dialog.store(out);
        QCOMPARE(out.separator, std::optional(csv::Separator::Comma));
        QCOMPARE(out.path, path);
    }

    void importPreviewShowsAMalformedFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"bad.csv"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a,b\n\"open\n");
        file.close();
        CsvDialogRequest request(CsvDialogRequest::Kind::Import);
        request.path = path;
        request.fieldNames = defaultFieldNames();
        CCsvImport dialog(request);
        QCOMPARE(dialog.previewTable()->rowCount(), 0);
        QCOMPARE(dialog.summaryLabel()->text(), u"Файл повреждён. Строка 2: кавычка не закрыта."_s);
    }

    // The preview reads the file on the window's thread: a FIFO there would block it for good.
    void importPreviewRefusesAFifo()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"fifo.csv"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        CsvDialogRequest request(CsvDialogRequest::Kind::Import);
        request.path = path;
        request.fieldNames = defaultFieldNames();
        CCsvImport dialog(request);
        QCOMPARE(dialog.previewTable()->rowCount(), 0);
        QCOMPARE(dialog.summaryLabel()->text(), u"«%1» не является обычным файлом."_s.arg(path));
    }

    void exportNeedsAFileAndKeepsTheSeparator()
    {
        CsvDialogRequest request(CsvDialogRequest::Kind::Export);
        request.separator = csv::Separator::Tab;
        CCsvExport dialog(request);
        QStringList notices;
        // Collects the notice in place of a message box, which would block here.
        dialog.showNotice = [&notices](QWidget*, const QString& text) { notices.append(text); };
        dialog.accept();
        QCOMPARE(notices, QStringList{CsvDialogRequest::noFileMessage()});
        // A dialog's result is Rejected until it is accepted, so this shows that accept() stopped
        // at the missing path.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        dialog.pathBox()->setText(u"/tmp/set.csv"_s);
        screenshot(dialog, u"dialog-csv-export.png"_s);
        CsvDialogRequest out(CsvDialogRequest::Kind::Export);
        dialog.store(out);
        // Tab came in with the first request and was not touched since, so it has passed through
        // the dialog's widgets unchanged.
        QCOMPARE(out.separator, std::optional(csv::Separator::Tab));
        QCOMPARE(out.path, u"/tmp/set.csv"_s);
    }
};

QTEST_MAIN(TestCsvDialogs)
#include "tst_dialogs_csv.moc"
