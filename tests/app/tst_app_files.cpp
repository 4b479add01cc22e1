// The file, mail and about commands reached the way the user reaches them.
#include "AppFixture.h"

#include "app/CChildFrame.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "platform/FileNameBytes.h"
#include "support/DocumentFixture.h"
#include "support/RawFileNames.h"
#include "support/WindowsLeft.h"
#include "views/CSetView.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

class TestFileCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }
    // Space in either pane opens the current picture through the desktop's opener.
    void spaceOpensCurrentPicture()
    {
        AppFixture f;
        QVERIFY(f.start());
        CChildFrame* frame = f.frame().activeChildFrame();
        CLumarexDoc& doc = frame->document();
        std::array<QString, kFieldCount> fields;
        fields[FieldName] = u"a.jpg"_s;
        fields[FieldImageFile] = f.path(u"a.jpg"_s);
        appendToFinalSet(doc, fields);
        doc.preliminarySet().appendFields(fields);
        QTest::keyClick(frame->preliminaryPane(), Qt::Key_Space);
        f.frame().routeCommand(cmd::NextPane);
        f.services.openSucceeds = false;
        QTest::keyClick(frame->finalPane(), Qt::Key_Space);
        QCOMPARE(f.services.openedFiles, QStringList(2, f.path(u"a.jpg"_s)));
        QCOMPARE(f.services.texts(),
                 QStringList{u"Невозможно открыть выбранное изображение!\nВероятно, "
                             "нет приложения, сопоставленного с данным типом "
                             "файлов."_s});
    }

    void mailCommandFollowsMailProgram()
    {
        AppFixture f;
        // Set before the start, so the program comes up without a mail program.
        f.services.mail = false;
        QVERIFY(f.start());
        f.frame().updateCommandStates();
        QVERIFY(!f.frame().action(cmd::SendMail)->isEnabled());
        f.services.mail = true;
        // The action follows the changed service only when the command states are computed again.
        f.frame().updateCommandStates();
        QVERIFY(f.frame().action(cmd::SendMail)->isEnabled());
        f.frame().routeCommand(cmd::SendMail);
        QCOMPARE(f.services.mailed.size(), 1);
        // Each mailing is a list of strings: the attachment's path first, then the document's
        // name.
        const QString attachment = f.services.mailed[0].first();
        // The copy must outlive the command, since a mail program may read it later.
        QVERIFY2(QFile::exists(attachment), qPrintable(attachment));
        QVERIFY(attachment.startsWith(CLumarexApp::mailScratchDirectory()));
        QCOMPARE(f.services.mailed[0][1], u"Lumarex1"_s);
    }

    void aboutBoxAndIcons()
    {
        AppFixture f;
        QVERIFY(f.start());
        QString title;
        // Queued before the command because the about box runs its own event loop, where this shot
        // fires. Without it routeCommand would not return.
        QTimer::singleShot(0, [&title] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                title = dialog->windowTitle();
                dialog->reject();
            }
        });
        f.frame().routeCommand(cmd::About);
        QCOMPARE(title, u"О программе"_s);
        // The program's own pictures, never Qt's default window icon.
        QVERIFY(!f.frame().windowIcon().isNull());
        const QIcon setIcon = f.frame().activeChildFrame()->windowIcon();
        QVERIFY(!setIcon.isNull());
        // Different cache keys show that the set window has an icon of its own and doesn't just
        // reuse the frame's.
        QVERIFY(setIcon.cacheKey() != f.frame().windowIcon().cacheKey());
        QVERIFY(!setIcon.pixmap(32, 32).isNull());
    }

    // The desktop a test sees is its own: no other program's entries or defaults, the base
    // MIME types and the set file's.
    void desktopOfTheTestsOwn()
    {
        const QString home = qEnvironmentVariable("HOME");
        const QString shared = qEnvironmentVariable("LUMAREX_TEST_XDG_DATA");
        QVERIFY(!home.isEmpty() && !shared.isEmpty());
        const QString root = QFileInfo(home).absolutePath();
        for (const auto kind :
             {QStandardPaths::ApplicationsLocation, QStandardPaths::GenericDataLocation,
              QStandardPaths::GenericConfigLocation}) {
            for (const QString& place : QStandardPaths::standardLocations(kind))
                QVERIFY2(place.startsWith(root) || place.startsWith(shared), qPrintable(place));
        }
        const QMimeDatabase mime;
        QCOMPARE(mime.mimeTypeForFile(u"a.lmx"_s, QMimeDatabase::MatchExtension).name(),
                 u"application/x-lumarex-set"_s);
        QCOMPARE(mime.mimeTypeForFile(u"a.png"_s, QMimeDatabase::MatchExtension).name(),
                 u"image/png"_s);
    }

    // The desktop's word on a handler, asked in a desktop of the test's own.
    void associatedProgramLookup()
    {
        const QString data = qEnvironmentVariable("XDG_DATA_HOME");
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QVERIFY(!data.isEmpty() && !config.isEmpty());
        QVERIFY(QDir().mkpath(data + u"/applications"_s));
        QVERIFY(QDir().mkpath(config));
        {
            QFile entry(data + u"/applications/lumarex-test-viewer.desktop"_s);
            QVERIFY(entry.open(QIODevice::WriteOnly));
            entry.write("[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %f\n"
                        "MimeType=image/png;\n");
            QFile defaults(config + u"/mimeapps.list"_s);
            QVERIFY(defaults.open(QIODevice::WriteOnly));
            defaults.write("[Default Applications]\nimage/png=lumarex-test-viewer.desktop\n");
        }
        QTemporaryDir dir;
        const QString png = dir.filePath(u"p.png"_s);
        const QString blob = dir.filePath(u"data.qqq"_s);
        for (const QString& path : {png, blob}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(path == png ? QByteArray("\x89PNG\r\n\x1a\n", 8) : QByteArray(64, '\x01'));
        }
        QVERIFY(ShellServices::hasAssociatedProgram(png));
        QVERIFY(!ShellServices::hasAssociatedProgram(blob));
        ShellServices services;
        QVERIFY(!services.openWithAssociatedProgram(dir.filePath(u"gone.png"_s)));
        QVERIFY(!services.openWithAssociatedProgram(blob));

        // A name not in UTF-8: its type read by the program's own open, the opener handed a
        // URL of its bytes.
        struct RecordingServices : ShellServices
        {
            bool openUrl(const QUrl& url) override
            {
                opened = url;
                return true;
            }
            QUrl opened;
        } recording;
        RawNameFolder raw;
        QVERIFY(writeRawNamed(raw.path(), "\xce\xf2 1.png", QByteArray("\x89PNG\r\n\x1a\n", 8)));
        QVERIFY(recording.openWithAssociatedProgram(raw.path() + u'/' +
                                                    fileNameFromBytes("\xce\xf2 1.png")));
        QCOMPARE(recording.opened.toEncoded(),
                 QUrl::fromLocalFile(raw.path()).toEncoded() + "/%CE%F2%201.png");
    }
};

QTEST_MAIN(TestFileCommands)
#include "tst_app_files.moc"
