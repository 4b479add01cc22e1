// Two writers of one set file: the document notices what someone else saved, asks before
// replacing it, offers to reload it, and never takes its own saves for someone else's.
#include "document/SetFileChangedRequest.h"
#include "document/SetFileMessages.h"
#include "document/SetFileReview.h"
#include "support/DocumentFixture.h"
#include "support/ToolRunner.h"

#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A set of the named records saved at `path` by a document of its own: another window or
// another program writing the file through the same code.
bool saveSet(TestProgram& program, const QString& path, const QStringList& names)
{
    ScriptedUserInterface ui;
    auto doc = program.newDocument(ui);
    addRecords(*doc, names);
    return doc->OnSaveDocument(path);
}

// The window's document over the set file `path` of one record "a", as another program left it.
bool openSavedSet(DocumentFixture& fixture, const QString& path)
{
    return saveSet(fixture.program, path, {u"a"_s}) && fixture.doc->OnOpenDocument(path);
}

QStringList names(const CLumarexDoc& doc)
{
    return doc.finalSet().column(FieldName);
}

// Rewrites the file with other bytes of the same size through a rename, then gives the new
// file the old one's modification time: only the inode tells them apart.
void replaceKeepingSizeAndTime(TestProgram& program, const QString& path)
{
    struct stat old
    {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &old) == 0);
    const QString other = program.path(u"other.lmx"_s);
    QVERIFY(saveSet(program, other, {u"b"_s}));
    QCOMPARE(QFileInfo(other).size(), qint64(old.st_size));
    const struct timespec times[2] = {old.st_mtim, old.st_mtim};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0) == 0);
    QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) ==
            0);
}

// The second writer the row names, over the file the window has open.
void writeAsSecondWriter(TestProgram& program, const QString& path, const QString& writer)
{
    if (writer == u"document") {
        QVERIFY(saveSet(program, path, {u"x"_s, u"y"_s, u"z"_s}));
    } else if (writer == u"tool") {
        const ToolRun run = runTool(
            {u"sort"_s, path, path, u"--field"_s, u"1"_s, u"--kind"_s, u"text"_s, u"--desc"_s});
        QVERIFY2(run.exitCode == 0, run.err.constData());
    } else if (writer == u"rename") {
        replaceKeepingSizeAndTime(program, path);
    }
}

ScriptedUserInterface::DialogHandler answerChanged(SetFileChangedRequest* seen,
                                                   std::optional<SetFileChangedRequest::Choice> c)
{
    return [seen, c](DialogRequest& r) {
        auto& request = static_cast<SetFileChangedRequest&>(r);
        *seen = request;
        if (c)
            request.choice = *c;
        return c.has_value();
    };
}

} // namespace

class TestSetFileChanges : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Our own saves, one after the other, and a look at the file between them: no question,
    // no note, and the file holds what was saved last.
    void ownSavesAskNothing()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QString path = program.path(u"set.lmx"_s);
        QCOMPARE(doc->setFileState(), SetFileState::NotSaved);
        addRecords(*doc, {u"a"_s});
        QVERIFY(doc->OnSaveDocument(path));
        for (const QString& name : {u"b"_s, u"c"_s}) {
            QCOMPARE(doc->setFileState(), SetFileState::Current);
            ReviewSetFileOnDisk(*doc);
            addRecords(*doc, {name});
            doc->SetModifiedFlag(true);
            QCOMPARE(ConfirmSaveOver(*doc, path), SaveOver::Save);
            QVERIFY(doc->OnSaveDocument(path));
        }
        QVERIFY2(ui.unexpected.isEmpty(), qPrintable(ui.unexpected));
        QVERIFY(ui.dialogNames.isEmpty());
        QVERIFY(ui.messages.isEmpty());
        QVERIFY(ui.fileNotice.isEmpty());

        ScriptedUserInterface readerUi;
        auto reread = program.newDocument(readerUi);
        QVERIFY(reread->OnOpenDocument(path));
        QCOMPARE(names(*reread), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    }

    void secondWriterIsNotReplaced_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::newRow("another document") << u"document"_s;
        QTest::newRow("lumarex-tool rewriting it in place") << u"tool"_s;
        QTest::newRow("a rename, same size and time") << u"rename"_s;
    }
    // A plain save refuses with the message and leaves the other writer's bytes; the user's
    // word (ExternalChange::Replace) replaces them.
    void secondWriterIsNotReplaced()
    {
        QFETCH(QString, writer);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QString path = program.path(u"set.lmx"_s);
        QVERIFY(openSavedSet(fixture, path));

        writeAsSecondWriter(program, path, writer);
        const QByteArray theirs = readAll(path);
        QCOMPARE(doc->setFileState(), SetFileState::Changed);

        addRecords(*doc, {u"mine"_s});
        QVERIFY(!doc->OnSaveDocument(path));
        const QDateTime modified = QFileInfo(path).lastModified();
        QCOMPARE(ui.messageTexts(), QStringList{saveRefusedMessage(path, modified)});
        QCOMPARE(readAll(path), theirs);

        QVERIFY(doc->OnSaveDocument(path, ExternalChange::Replace));
        QVERIFY(readAll(path) != theirs);
        QCOMPARE(doc->setFileState(), SetFileState::Current);
        QVERIFY(!doc->IsModified());
    }

    void saveQuestionAnswers_data()
    {
        QTest::addColumn<int>("choice"); // -1: cancel
        QTest::addColumn<SaveOver>("result");
        QTest::newRow("save anyway")
            << int(SetFileChangedRequest::Choice::SaveAnyway) << SaveOver::SaveAnyway;
        QTest::newRow("save as another file")
            << int(SetFileChangedRequest::Choice::SaveAs) << SaveOver::SaveAs;
        QTest::newRow("cancel") << -1 << SaveOver::Cancel;
    }
    void saveQuestionAnswers()
    {
        QFETCH(int, choice);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QString path = program.path(u"set.lmx"_s);
        QVERIFY(openSavedSet(fixture, path));
        QVERIFY(saveSet(program, path, {u"x"_s, u"y"_s}));

        SetFileChangedRequest seen;
        std::optional<SetFileChangedRequest::Choice> answer;
        if (choice >= 0)
            answer = SetFileChangedRequest::Choice(choice);
        ui.onDialog(answerChanged(&seen, answer));
        QTEST(ConfirmSaveOver(*doc, path), "result");
        QCOMPARE(seen.path, path);
        QCOMPARE(seen.modified, QFileInfo(path).lastModified());
        QVERIFY2(seen.text().contains(path) &&
                     seen.text().contains(fileChangeTimeText(seen.modified)),
                 qPrintable(seen.text()));
        // Another file is no business of this question (the file chooser asks about it).
        QCOMPARE(ConfirmSaveOver(*doc, program.path(u"other.lmx"_s)), SaveOver::Save);
        QVERIFY(ui.scriptExhausted());
    }

    // Nothing unsaved: a new version on disk is offered for reloading once; a later version
    // again. Reloading takes the file as opening it would and keeps the preliminary set.
    void reloadOffer()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QString path = program.path(u"set.lmx"_s);
        QVERIFY(openSavedSet(fixture, path));
        {
            ScriptedUserInterface scratchUi;
            auto scratch = program.newDocument(scratchUi);
            addRecords(*scratch, {u"p"_s, u"q"_s});
            doc->preliminarySet().copyFrom(scratch->finalSet());
        }

        QVERIFY(saveSet(program, path, {u"x"_s, u"y"_s}));
        ui.answer(Answer::No);
        ReviewSetFileOnDisk(*doc);
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages[0].buttons, Buttons::YesNo);
        QVERIFY(ui.messages[0].text.contains(path));
        QCOMPARE(names(*doc), QStringList{u"a"_s});
        QVERIFY(ui.fileNotice.contains(u"прежняя версия"_s));
        ReviewSetFileOnDisk(*doc); // the same version: not asked again
        QCOMPARE(ui.messages.size(), 1);

        QVERIFY(saveSet(program, path, {u"z"_s}));
        ui.answer(Answer::Yes);
        ReviewSetFileOnDisk(*doc);
        QCOMPARE(ui.messages.size(), 2);
        QCOMPARE(names(*doc), QStringList{u"z"_s});
        QCOMPARE(doc->preliminarySet().recordCount(), 2);
        QVERIFY(!doc->IsModified());
        QVERIFY(!doc->isUndoAvailable());
        QCOMPARE(doc->setFileState(), SetFileState::Current);
        QVERIFY(ui.fileNotice.isEmpty());
        QCOMPARE(ui.redraws.last(), Redraw::AllViews);
        QCOMPARE(ui.lastStatus(), doc->statusText());
        QVERIFY(ui.scriptExhausted());
    }

    // Unsaved changes: no offer to reload them away; the status bar says so and the save asks.
    void changedUnderUnsavedChanges()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QString path = program.path(u"set.lmx"_s);
        QVERIFY(openSavedSet(fixture, path));
        addRecords(*doc, {u"mine"_s});
        doc->SetModifiedFlag(true);
        QVERIFY(saveSet(program, path, {u"x"_s}));

        ReviewSetFileOnDisk(*doc);
        QVERIFY(ui.messages.isEmpty());
        QVERIFY(ui.fileNotice.contains(u"при сохранении"_s));
        QCOMPARE(names(*doc), (QStringList{u"a"_s, u"mine"_s}));

        SetFileChangedRequest seen;
        ui.onDialog(answerChanged(&seen, SetFileChangedRequest::Choice::SaveAnyway));
        QCOMPARE(ConfirmSaveOver(*doc, path), SaveOver::SaveAnyway);
        QVERIFY(doc->OnSaveDocument(path, ExternalChange::Replace));
        QVERIFY(ui.fileNotice.isEmpty());
    }

    // A file gone is no one's work to keep: saved again without a question.
    void missingFileIsSavedAnew()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QString path = program.path(u"set.lmx"_s);
        QVERIFY(openSavedSet(fixture, path));
        QVERIFY(QFile::remove(path));

        QCOMPARE(doc->setFileState(), SetFileState::Missing);
        ReviewSetFileOnDisk(*doc);
        QVERIFY(ui.messages.isEmpty());
        QVERIFY(!ui.fileNotice.isEmpty());
        QCOMPARE(ConfirmSaveOver(*doc, path), SaveOver::Save);
        QVERIFY(doc->OnSaveDocument(path));
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(ui.fileNotice.isEmpty());
        QVERIFY(ui.dialogNames.isEmpty());
    }

    // What the set information says about the file on disk.
    void stateTexts()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        const QString path = program.path(u"set.lmx"_s);
        QCOMPARE(setFileStateText(*doc), QString());
        QVERIFY(doc->OnSaveDocument(path));
        QCOMPARE(setFileStateText(*doc), u"Та же версия, что в окне"_s);
        doc->SetModifiedFlag(true);
        QVERIFY(setFileStateText(*doc).contains(u"несохранённые изменения"_s));
        QVERIFY(saveSet(program, path, {u"x"_s}));
        QCOMPARE(setFileStateText(*doc),
                 u"Изменён на диске (%1) другой программой: в окне прежняя версия"_s.arg(
                     fileChangeTimeText(QFileInfo(path).lastModified())));
        QVERIFY(QFile::remove(path));
        QCOMPARE(setFileStateText(*doc), u"Файла нет на диске"_s);
    }

    // The tool's own rewrite of its input checks that nobody wrote it meanwhile; --force is
    // taken by every command that writes a set.
    void toolRewritesItsInput()
    {
        TestProgram program;
        const QString path = program.path(u"set.lmx"_s);
        QVERIFY(saveSet(program, path, {u"b"_s, u"a"_s}));
        const QStringList sort = {u"sort"_s, path,        path,     u"--field"_s,
                                  u"1"_s,    u"--kind"_s, u"text"_s};
        ToolRun run = runTool(sort);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        run = runTool(sort + QStringList{u"--force"_s, u"--desc"_s});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        ScriptedUserInterface ui;
        auto doc = program.newDocument(ui);
        QVERIFY(doc->OnOpenDocument(path));
        QCOMPARE(names(*doc), (QStringList{u"b"_s, u"a"_s}));

        const ToolRun help = runTool({u"--help"_s});
        for (const QString& command : {u"sort"_s, u"filter"_s, u"relink"_s, u"import-csv"_s,
                                       u"import-access"_s, u"fill-metadata"_s}) {
            const QString usage = QString::fromUtf8(help.out)
                                      .section(u"\n  "_s + command + u' ', 1, 1)
                                      .section(u'\n', 0, 0);
            QVERIFY2(usage.contains(u"[--force]"_s), qPrintable(command + u": "_s + usage));
        }
        QVERIFY(help.out.contains("--force: write OUT.lmx"));
    }
};

QTEST_GUILESS_MAIN(TestSetFileChanges)
#include "tst_document_setfilechanges.moc"
