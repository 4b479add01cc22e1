// Sending the set by mail: what is attached, the temporary copy and the current directory.
#include "document/SendMail.h"
#include "platform/DesktopShell.h"
#include "support/DocumentFixture.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

// A desktop shell that sends nothing. It records each attachment and subject, and can act out a
// mail program that changes the directory or fails; a test sets wanderTo and succeeds before the
// call.
class RecordingMail final : public IDesktopShell
{
public:
    bool openWithAssociatedProgram(const QString&) override { return false; }
    bool mailAvailable() const override { return true; }
    bool sendMail(const QString& attachment, const QString& subject) override
    {
        attachments.append(attachment);
        subjects.append(subject);
        // Mail programs like to change directories; the command must not care.
        if (!wanderTo.isEmpty())
            QDir::setCurrent(wanderTo);
        // The attachment must be complete when the mail program gets it.
        QFile file(attachment);
        // Read during the call, so contents holds what a mail program would see at that moment. If
        // the file cannot be opened, it stays empty and the comparisons fail.
        contents = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return succeeds;
    }

    QStringList attachments;
    QStringList subjects;
    QByteArray contents;
    // Directory to switch to while sending; empty means stay.
    QString wanderTo;
    bool succeeds = true;
};

void addRecord(CLumarexDoc& doc, const QString& name)
{
    std::array<QString, kFieldCount> f;
    f[FieldName] = name;
    f[FieldImageFile] = u"/p/"_s + name;
    appendToFinalSet(doc, f);
}

} // namespace

class TestSendMail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A set never saved goes as a copy of its state; the document stays as it was.
    void unsavedSetGoesAsCopy()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        // For a set without a path, the title supplies both the subject and the file name:
        // "Lumarex1" becomes Lumarex1.lmx.
        doc->setTitle(u"Lumarex1"_s);
        addRecord(*doc, u"кот.jpg"_s);
        doc->SetModifiedFlag(true);
        RecordingMail mail;
        const QString scratch = program.path(u"mail"_s);
        QVERIFY(OnFileSendMail(*doc, mail, scratch));

        QCOMPARE(mail.attachments.size(), 1);
        const QString sent = mail.attachments.first();
        QVERIFY2(sent.startsWith(scratch + u'/'), qPrintable(sent));
        QCOMPARE(QFileInfo(sent).fileName(), u"Lumarex1.lmx"_s);
        QCOMPARE(mail.subjects, QStringList{u"Lumarex1"_s});
        // Still there after the call: the mail program reads it later.
        QVERIFY(QFileInfo::exists(sent));
        // A second interface keeps messages from rereading apart from ui, which has to stay empty.
        ScriptedUserInterface ui2;
        auto reread = program.newDocument(ui2);
        QVERIFY(reread->OnOpenDocument(sent));
        QCOMPARE(reread->finalSet(), doc->finalSet());
        QCOMPARE(mail.contents.size(), QFileInfo(sent).size());
        // Sending is not saving: the document gets no path and keeps its modified mark.
        QVERIFY(doc->pathName().isEmpty());
        QVERIFY(doc->IsModified());
        QVERIFY(ui.messages.isEmpty());
    }

    void savedSetGoesAsItsFile_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::newRow("unmodified: the file itself") << false;
        QTest::newRow("modified: a copy") << true;
    }
    void savedSetGoesAsItsFile()
    {
        QFETCH(bool, modified);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecord(*doc, u"a.jpg"_s);
        const QString saved = program.path(u"набор.lmx"_s);
        QVERIFY(doc->OnSaveDocument(saved));
        // Taken before the extra record is added, as the yardstick for whether the file itself or
        // a newer state was sent.
        const QByteArray onDisk = [&] {
            QFile f(saved);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        if (modified)
            addRecord(*doc, u"b.jpg"_s);
        doc->SetModifiedFlag(modified);
        RecordingMail mail;
        QVERIFY(OnFileSendMail(*doc, mail, program.path(u"mail"_s)));
        // One check serves both rows: the attachment is the saved file exactly when nothing was
        // modified. The file name is the same either way, so the recipient sees no difference.
        QCOMPARE(mail.attachments.first() == saved, !modified);
        QCOMPARE(QFileInfo(mail.attachments.first()).fileName(), u"набор.lmx"_s);
        QCOMPARE(mail.contents == onDisk, !modified);
        QCOMPARE(doc->IsModified(), modified);
        QCOMPARE(doc->pathName(), saved);
    }

    void currentDirectoryRestoredAndFailureReported()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        doc->setTitle(u"Lumarex2"_s);
        const QString before = QDir::currentPath();
        RecordingMail mail;
        mail.wanderTo = program.dir.path();
        mail.succeeds = false;
        // If the two directories were equal, the check for the restored directory would pass
        // without proving anything.
        QVERIFY(program.dir.path() != before);
        QVERIFY(!OnFileSendMail(*doc, mail, program.path(u"mail"_s)));
        // The directory has to come back on the failure path as well.
        QCOMPARE(QDir::currentPath(), before);
        QCOMPARE(ui.messageTexts(), QStringList{u"Send Mail failed to send message."_s});
    }

    void staleCopiesGoFreshOnesStay()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        doc->setTitle(u"Lumarex3"_s);
        RecordingMail mail;
        const QString scratch = program.path(u"mail"_s);
        QVERIFY(OnFileSendMail(*doc, mail, scratch));
        const QString sent = mail.attachments.first();
        // Something of the user's that happens to be there is never touched.
        QVERIFY(QDir(scratch).mkdir(u"other"_s));

        // The limit lies a day back, so the copy just made is newer and stays.
        removeStaleMailCopies(scratch, QDateTime::currentDateTime().addDays(-1));
        QVERIFY(QFileInfo::exists(sent));
        // A limit one minute ahead makes the same copy count as stale, with no need to wait or to
        // alter file times. The directory that held it goes too, while "other" stays although it
        // is just as old.
        removeStaleMailCopies(scratch, QDateTime::currentDateTime().addSecs(60));
        QVERIFY(!QFileInfo::exists(sent));
        QVERIFY(!QFileInfo::exists(QFileInfo(sent).path()));
        QVERIFY(QFileInfo::exists(scratch + u"/other"_s));
    }
};

QTEST_GUILESS_MAIN(TestSendMail)
#include "tst_document_sendmail.moc"
