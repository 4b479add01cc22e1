/*
 * Drives the real import and export dialogs without a user: the message and file-choice callbacks
 * are replaced, then accept() is called with boxes empty and filled. Both kinds run through the
 * same steps, since the export dialog is held through a CDataImport pointer. A last test looks
 * both names up in the registry.
 */
#include "access/AccessDialogRequest.h"
#include "dialogs/CDataExport.h"
#include "dialogs/CDataImport.h"
#include "dialogs/DialogRegistry.h"
#include "support/WindowsLeft.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;

class TestAccessDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after every test and data row, so a window left open is blamed on the
    // right one.
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }
    void okKeepsTheDialogOpenOnAnEmptyBox_data()
    {
        QTest::addColumn<bool>("isExport");
        QTest::newRow("import") << false;
        QTest::newRow("export") << true;
    }
    void okKeepsTheDialogOpenOnAnEmptyBox()
    {
        QFETCH(bool, isExport);
        AccessDialogRequest request(isExport ? AccessDialogRequest::Kind::Export
                                             : AccessDialogRequest::Kind::Import);
        request.tableName = u"Images"_s;
        std::unique_ptr<CDataImport> dialog;
        if (isExport)
            dialog = std::make_unique<CDataExport>(request);
        else
            dialog = std::make_unique<CDataImport>(request);
        QCOMPARE(dialog->windowTitle(),
                 isExport ? u"Экспорт данных в MS Access"_s : u"Импорт данных из MS Access"_s);
        QStringList notices;
        // Real message and file boxes would block the test; these collect the text and return a
        // fixed path.
        dialog->showNotice = [&](QWidget*, const QString& text) { notices.append(text); };
        dialog->chooseFile = [](QWidget*, const QString&) { return u"/data/db.mdb"_s; };
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->activateWindow();

        dialog->accept();
        QCOMPARE(notices, QStringList{u"Не выбрана база данных!"_s});
        QVERIFY2(dialog->isVisible() && dialog->result() != QDialog::Accepted,
                 "the dialog stays open");
        // Focus moves through window events, so the check is retried until it arrives.
        QTRY_COMPARE(QApplication::focusWidget(), dialog->databaseBox());

        dialog->findChild<QPushButton*>(u"button1002"_s)->click();
        QCOMPARE(dialog->databaseBox()->text(), u"/data/db.mdb"_s);
        // The path is now set, so emptying the table box leaves it as the sole cause of the second
        // notice.
        dialog->tableBox()->clear();
        dialog->accept();
        QCOMPARE(notices.last(), u"Не задана таблица!"_s);
        QTRY_COMPARE(QApplication::focusWidget(), dialog->tableBox());

        dialog->tableBox()->setText(u"Wide"_s);
        dialog->accept();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // Still two: the accepted input adds no notice.
        QCOMPARE(notices.size(), 2);
        dialog->store(request);
        QCOMPARE(request.databasePath, u"/data/db.mdb"_s);
        QCOMPARE(request.tableName, u"Wide"_s);
    }

    void bothDialogsAreRegistered()
    {
        for (const QString& name : {u"CDataImport"_s, u"CDataExport"_s})
            QVERIFY2(DialogRegistry::instance().find(name), qPrintable(name));
    }
};

QTEST_MAIN(TestAccessDialogs)
#include "tst_access_dialogs.moc"
