#pragma once

#include "app/CLumarexApp.h"
#include "app/CMainFrame.h"
#include "app/ShellServices.h"
#include "support/TestProgram.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace lmx::test {

using namespace Qt::StringLiterals;

// Desktop services driven by the test: scripted answers and file names, a screen of a chosen
// size and depth, and a record of every message shown.
class ScriptedShellServices : public ShellServices
{
public:
    struct Shown
    {
        QString text;
        Buttons buttons;
        MessageIcon icon;
    };

    // A message with only an Ok button uses up no answer: with answers = {Yes}, a notice followed
    // by a question leaves Yes for the question. A question without an answer left gets Cancel and
    // is noted in unexpected, which the test has to check itself.
    Answer showMessage(QWidget*, const QString& text, Buttons buttons, MessageIcon icon) override
    {
        shown.append({text, buttons, icon});
        if (buttons == Buttons::Ok)
            return Answer::Ok;
        if (answers.isEmpty()) {
            unexpected.append(text);
            return Answer::Cancel;
        }
        return answers.takeFirst();
    }
    // Gives an empty name once the scripted ones have run out.
    QString openFileName(QWidget*) override
    {
        return openNames.isEmpty() ? QString() : openNames.takeFirst();
    }
    QString saveFileName(QWidget*, const QString& suggested) override
    {
        suggestedSaveNames.append(suggested);
        return saveNames.isEmpty() ? QString() : saveNames.takeFirst();
    }
    QString existingDirectory(QWidget*, const QString& title) override
    {
        directoryTitles.append(title);
        return directories.isEmpty() ? QString() : directories.takeFirst();
    }
    // The path is recorded even when openSucceeds makes the call report failure.
    bool openWithAssociatedProgram(const QString& path) override
    {
        openedFiles.append(path);
        return openSucceeds;
    }
    bool mailAvailable() const override { return mail; }
    // The mail flag decides both whether mail is offered and whether sending succeeds; the attempt
    // is recorded either way.
    bool sendMail(const QString& attachment, const QString& subject) override
    {
        mailed.append({attachment, subject});
        return mail;
    }
    bool openUrl(const QUrl& url) override
    {
        openedUrls.append(url);
        return true;
    }
    int screenWidth() const override { return width; }
    int screenDepth() const override { return depth; }

    QStringList texts() const
    {
        QStringList t;
        for (const Shown& s : shown)
            t.append(s.text);
        return t;
    }

    QList<Answer> answers;
    QStringList openNames;
    QStringList saveNames;
    QStringList suggestedSaveNames;
    QStringList directories;
    QStringList directoryTitles;
    QList<Shown> shown;
    QStringList unexpected;
    QStringList openedFiles;
    bool openSucceeds = true;
    bool mail = true;
    QList<QStringList> mailed;
    QList<QUrl> openedUrls;
    int width = 1024;
    int depth = 24;
};

// One program over a settings file of its own.
struct AppFixture
{
    QTemporaryDir dir;
    ScriptedShellServices services;
    FixedClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 30))};
    std::unique_ptr<CLumarexApp> app;
    // Set before start(): how the program's printer is made (CLumarexApp::Options).
    std::function<void(QPrinter&)> preparePrinter;
    // Set before start(): the socket a running program takes later launches' files on; none
    // when empty.
    QString instanceName;
    // Set before start(): false for a file system that tells no watcher of changes.
    bool watchSetFiles = true;

    QString profile() const { return dir.filePath(u"Lumarex.conf"_s); }
    QString path(const QString& name) const { return dir.filePath(name); }

    CLumarexApp& make()
    {
        CLumarexApp::Options options;
        options.profileFile = profile();
        options.services = &services;
        options.clock = &clock;
        options.singleInstance = !instanceName.isEmpty();
        options.instanceName = instanceName;
        options.preparePrinter = preparePrinter;
        options.watchSetFiles = watchSetFiles;
        app = std::make_unique<CLumarexApp>(std::move(options));
        return *app;
    }
    bool start(const QStringList& arguments = {})
    {
        if (!app)
            make();
        return app->InitInstance(arguments);
    }
    CMainFrame& frame() const { return *app->mainFrame(); }
};

} // namespace lmx::test
