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

class TestAccessDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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
        request.tableName = QStringLiteral("Images");
        std::unique_ptr<CDataImport> dialog;
        if (isExport)
            dialog = std::make_unique<CDataExport>(request);
        else
            dialog = std::make_unique<CDataImport>(request);
        QCOMPARE(dialog->windowTitle(), isExport ? QStringLiteral("Экспорт данных в MS Access")
                                                 : QStringLiteral("Импорт данных из MS Access"));
        QStringList notices;
        dialog->showNotice = [&](QWidget*, const QString& text) { notices.append(text); };
        dialog->chooseFile = [](QWidget*, const QString&) {
            return QStringLiteral("/data/db.mdb");
        };
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->activateWindow();

        dialog->accept();
        QCOMPARE(notices, QStringList{QStringLiteral("Не выбрана база данных!")});
        QVERIFY2(dialog->isVisible() && dialog->result() != QDialog::Accepted,
                 "the dialog stays open");
        QTRY_COMPARE(QApplication::focusWidget(), dialog->databaseBox());

        dialog->findChild<QPushButton*>(QStringLiteral("button1002"))->click();
        QCOMPARE(dialog->databaseBox()->text(), QStringLiteral("/data/db.mdb"));
        dialog->tableBox()->clear();
        dialog->accept();
        QCOMPARE(notices.last(), QStringLiteral("Не задана таблица!"));
        QTRY_COMPARE(QApplication::focusWidget(), dialog->tableBox());

        dialog->tableBox()->setText(QStringLiteral("Wide"));
        dialog->accept();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(notices.size(), 2);
        dialog->store(request);
        QCOMPARE(request.databasePath, QStringLiteral("/data/db.mdb"));
        QCOMPARE(request.tableName, QStringLiteral("Wide"));
    }

    void bothDialogsAreRegistered()
    {
        for (const QString& name : {QStringLiteral("CDataImport"), QStringLiteral("CDataExport")})
            QVERIFY2(DialogRegistry::instance().find(name), qPrintable(name));
    }
};

QTEST_MAIN(TestAccessDialogs)
#include "tst_access_dialogs.moc"
