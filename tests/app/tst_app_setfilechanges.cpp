// Two writers of one set file in the running program: the save question, the reload offer,
// the look when the window becomes active, and one window per file.
#include "AppFixture.h"

#include "app/CChildFrame.h"
#include "dialogs/DialogRegistry.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "document/SetFileChangedRequest.h"
#include "support/DocumentFixture.h"
#include "support/ToolRunner.h"
#include "support/WindowsLeft.h"
#include "views/CPaneView.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QTest>

#include <optional>

#include <unistd.h>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A second writer: lumarex-tool make, as a script would run it, with records of these names.
void toolWrites(const AppFixture& f, const QString& path, const QStringList& names)
{
    QJsonArray records;
    for (const QString& name : names) {
        QJsonArray record{name};
        for (int i = 1; i < kFieldCount; ++i)
            record.append(QString());
        records.append(record);
    }
    const QString json = f.path(u"second-writer.json"_s);
    QFile out(json);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(QJsonDocument(QJsonObject{{u"records"_s, records}}).toJson());
    out.close();
    const ToolRun run = runTool({u"make"_s, json, path});
    QVERIFY2(run.exitCode == 0, run.err.constData());
}

QStringList names(const CLumarexDoc& doc)
{
    return doc.finalSet().column(FieldName);
}

void addRecord(CLumarexDoc& doc, const QString& name)
{
    std::array<QString, kFieldCount> fields;
    fields[0] = name;
    appendToFinalSet(doc, fields);
    doc.SetModifiedFlag(true);
}

// Answers the save question in place of its message box, and remembers what it was asked.
class ScriptedSaveQuestion
{
public:
    explicit ScriptedSaveQuestion(std::optional<SetFileChangedRequest::Choice> answer)
        : m_original(*DialogRegistry::instance().find(SetFileChangedRequest::name()))
    {
        DialogRegistry::instance().add(SetFileChangedRequest::name(),
                                       [this, answer](DialogRequest& r, QWidget*) {
                                           auto& request = static_cast<SetFileChangedRequest&>(r);
                                           asked.append(request.path);
                                           if (answer)
                                               request.choice = *answer;
                                           return answer.has_value();
                                       });
    }
    ~ScriptedSaveQuestion()
    {
        DialogRegistry::instance().add(SetFileChangedRequest::name(), m_original);
    }
    ScriptedSaveQuestion(const ScriptedSaveQuestion&) = delete;
    ScriptedSaveQuestion& operator=(const ScriptedSaveQuestion&) = delete;

    QStringList asked;

private:
    DialogRegistry::Runner m_original;
};

// The program with its window active, over the set file `set.lmx` of the records a and b.
bool startOnSet(AppFixture& f)
{
    toolWrites(f, f.path(u"set.lmx"_s), {u"a"_s, u"b"_s});
    if (!f.start({f.path(u"set.lmx"_s)}))
        return false;
    f.frame().activateWindow();
    if (!QTest::qWaitForWindowActive(&f.frame()))
        return false;
    QTest::qWait(50); // the looks of the activation are done
    return true;
}

bool isReloadQuestion(const QString& text)
{
    return text.contains(u"Загрузить набор из файла заново?"_s);
}

qsizetype reloadQuestions(const AppFixture& f)
{
    qsizetype n = 0;
    for (const ScriptedShellServices::Shown& shown : f.services.shown)
        n += isReloadQuestion(shown.text) ? 1 : 0;
    return n;
}

} // namespace

class TestAppSetFileChanges : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }

    void saveQuestion_data()
    {
        QTest::addColumn<int>("answer"); // a SetFileChangedRequest::Choice, -1: cancel
        QTest::newRow("save anyway") << int(SetFileChangedRequest::Choice::SaveAnyway);
        QTest::newRow("save as another file") << int(SetFileChangedRequest::Choice::SaveAs);
        QTest::newRow("cancel") << -1;
    }
    // Ctrl+S over a file lumarex-tool rewrote while the set had unsaved changes.
    void saveQuestion()
    {
        QFETCH(int, answer);
        AppFixture f;
        QVERIFY(startOnSet(f));
        CLumarexDoc& doc = *f.app->documents().first();
        const QString path = f.path(u"set.lmx"_s);
        addRecord(doc, u"mine"_s);
        toolWrites(f, path, {u"theirs"_s});
        const QByteArray theirs = readAll(path);
        QTRY_VERIFY(f.frame().fileNotice().contains(u"при сохранении"_s));
        QCOMPARE(reloadQuestions(f), 0);

        std::optional<SetFileChangedRequest::Choice> choice;
        if (answer >= 0)
            choice = SetFileChangedRequest::Choice(answer);
        ScriptedSaveQuestion question(choice);
        const QString other = f.path(u"other.lmx"_s);
        f.services.saveNames.append(other);
        f.frame().routeCommand(cmd::Save);
        QCOMPARE(question.asked, QStringList{path});

        if (choice == SetFileChangedRequest::Choice::SaveAnyway) {
            QVERIFY(readAll(path) != theirs);
            QCOMPARE(doc.pathName(), path);
            QVERIFY(!doc.IsModified());
            QVERIFY(f.frame().fileNotice().isEmpty());
        } else if (choice == SetFileChangedRequest::Choice::SaveAs) {
            QCOMPARE(readAll(path), theirs);
            QCOMPARE(f.services.suggestedSaveNames, QStringList{path});
            QCOMPARE(doc.pathName(), other);
            QVERIFY(QFileInfo::exists(other));
            QVERIFY(!doc.IsModified());
        } else {
            QCOMPARE(readAll(path), theirs);
            QVERIFY(f.services.suggestedSaveNames.isEmpty());
            QVERIFY(doc.IsModified());
        }
        QVERIFY2(f.services.unexpected.isEmpty(), qPrintable(f.services.unexpected.join(u'\n')));
    }

    // An unmodified set is offered the new version as soon as the watcher sees it, and takes
    // it on Yes; our own saves are never offered.
    void reloadOffer()
    {
        AppFixture f;
        QVERIFY(startOnSet(f));
        CLumarexDoc& doc = *f.app->documents().first();
        const QString path = f.path(u"set.lmx"_s);

        f.services.answers.append(Answer::Yes);
        toolWrites(f, path, {u"x"_s, u"y"_s, u"z"_s});
        QTRY_COMPARE(reloadQuestions(f), 1);
        QCOMPARE(names(doc), (QStringList{u"x"_s, u"y"_s, u"z"_s}));
        QVERIFY(!doc.IsModified());
        QCOMPARE(f.frame().setStatusText(), doc.statusText());

        addRecord(doc, u"mine"_s);
        f.frame().routeCommand(cmd::Save);
        addRecord(doc, u"more"_s);
        f.frame().routeCommand(cmd::Save);
        QTest::qWait(500); // what the watcher says of our own saves, it has said by now
        QCOMPARE(reloadQuestions(f), 1);
        QVERIFY(f.frame().fileNotice().isEmpty());

        // No: the window keeps its version, and says so.
        f.services.answers.append(Answer::No);
        toolWrites(f, path, {u"w"_s});
        QTRY_COMPARE(reloadQuestions(f), 2);
        QCOMPARE(names(doc).size(), 5);
        QTRY_VERIFY(f.frame().fileNotice().contains(u"прежняя версия"_s));

        // A reload to fewer records brings the pane's current entry within them.
        auto* pane = qobject_cast<CPaneView*>(f.app->framesOf(doc).first()->finalPane());
        QVERIFY(pane);
        pane->setCurrentIndex(4);
        f.services.answers.append(Answer::Yes);
        toolWrites(f, path, {u"v"_s});
        QTRY_COMPARE(reloadQuestions(f), 3);
        QCOMPARE(names(doc), QStringList{u"v"_s});
        QCOMPARE(pane->currentIndex(), 0);
        QVERIFY(f.frame().fileNotice().isEmpty());
        QVERIFY2(f.services.unexpected.isEmpty(), qPrintable(f.services.unexpected.join(u'\n')));
    }

    // Where the file system tells no watcher (a network share), the look when the window
    // becomes active finds the change.
    void activationFindsWhatNoWatcherTold()
    {
        AppFixture f;
        f.watchSetFiles = false;
        QVERIFY(startOnSet(f));
        CLumarexDoc& doc = *f.app->documents().first();
        toolWrites(f, f.path(u"set.lmx"_s), {u"x"_s});
        QTest::qWait(400);
        QCOMPARE(reloadQuestions(f), 0);

        // Another program's window, then back to ours.
        f.services.answers.append(Answer::Yes);
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QCOMPARE(reloadQuestions(f), 0);
        f.frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.frame()));
        QTRY_COMPARE(reloadQuestions(f), 1);
        QCOMPARE(names(doc), QStringList{u"x"_s});
    }

    // The look also comes when another set window of the program becomes the active one.
    void switchingSetWindowsLooks()
    {
        AppFixture f;
        f.watchSetFiles = false;
        QVERIFY(startOnSet(f));
        CLumarexDoc& doc = *f.app->documents().first();
        addRecord(doc, u"mine"_s);
        f.app->OnFileNew();
        toolWrites(f, f.path(u"set.lmx"_s), {u"x"_s});
        QTest::qWait(100);
        QVERIFY(f.frame().fileNotice().isEmpty());
        f.frame().mdiArea()->setActiveSubWindow(f.app->framesOf(doc).first());
        QTRY_VERIFY(f.frame().fileNotice().contains(u"при сохранении"_s));
        // The note belongs to that set: another window shows none.
        f.frame().mdiArea()->setActiveSubWindow(
            f.app->framesOf(*f.app->documents().last()).first());
        QVERIFY(f.frame().fileNotice().isEmpty());
        QCOMPARE(reloadQuestions(f), 0);
    }

    void saveAsOntoAnOpenSet_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("the same path") << u"set.lmx"_s;
        QTest::newRow("through ./ and ..") << u"./sub/../set.lmx"_s;
        QTest::newRow("a link to it") << u"link.lmx"_s;
        QTest::newRow("a hard link") << u"hard.lmx"_s;
    }
    // Never two windows on one file: the save is refused with the file's name, and opening
    // any path of an open set shows its window.
    void saveAsOntoAnOpenSet()
    {
        QFETCH(QString, chosen);
        AppFixture f;
        QVERIFY(startOnSet(f));
        const QString path = f.path(u"set.lmx"_s);
        QVERIFY(QDir().mkpath(f.path(u"sub"_s)));
        QVERIFY(QFile::link(path, f.path(u"link.lmx"_s)));
        QVERIFY(::link(QFile::encodeName(path).constData(),
                       QFile::encodeName(f.path(u"hard.lmx"_s)).constData()) == 0);
        CLumarexDoc* open = f.app->documents().first();
        const QByteArray before = readAll(path);

        CLumarexDoc* other = f.app->OnFileNew();
        addRecord(*other, u"other"_s);
        f.services.saveNames.append(f.path(chosen));
        f.frame().routeCommand(cmd::SaveAs);
        QCOMPARE(f.services.shown.size(), 1);
        QVERIFY2(f.services.shown[0].text.contains(f.path(chosen)) &&
                     f.services.shown[0].text.contains(u"открыт в другом окне"_s),
                 qPrintable(f.services.shown[0].text));
        QCOMPARE(readAll(path), before);
        QVERIFY(other->pathName().isEmpty());
        QVERIFY(other->IsModified());

        QCOMPARE(f.app->OpenDocumentFile(f.path(chosen)), open);
        QCOMPARE(f.app->documents().size(), 2);
    }
};

QTEST_MAIN(TestAppSetFileChanges)
#include "tst_app_setfilechanges.moc"
