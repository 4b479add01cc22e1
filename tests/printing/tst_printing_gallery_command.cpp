// The window's command that makes a web gallery, end to end through a scripted user interface:
// the dialog's values, the records shown under a filter, Cancel, a folder that is somebody
// else's page, and a failure.
#include "printing/GalleryCommand.h"
#include "printing/GalleryManifest.h"
#include "printing/GalleryRequest.h"
#include "setops/SearchProgressRequest.h"
#include "support/DocumentFixture.h"
#include "support/ScriptedUserInterface.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList shownNames(const QString& index)
{
    QStringList names;
    static const QRegularExpression name(u"<span class=\"name\">([^<]*)<"_s);
    for (auto it = name.globalMatch(index); it.hasNext();)
        names.append(it.next().captured(1));
    return names;
}

// The progress dialog's part: runs the work, cancelling once `stopAfter` pictures are ready.
ScriptedUserInterface::DialogHandler runProgress(qsizetype stopAfter = -1)
{
    return [stopAfter](DialogRequest& r) {
        auto& progress = static_cast<SearchProgressRequest&>(r);
        bool cancelled = false;
        progress.run([&](qsizetype seen) {
            cancelled = cancelled || (stopAfter >= 0 && seen >= stopAfter);
            return !cancelled;
        });
        return !cancelled;
    };
}

} // namespace

class TestGalleryCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Records r0..r5 with pictures, the set saved as album.lmx with its header printed.
    void fill(DocumentFixture& f)
    {
        QVERIFY(QDir(m_dir.path()).mkpath(u"pics"_s));
        QStringList names;
        for (int i = 0; i < 6; ++i) {
            QImage image(300 + i * 10, 200, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 50, 180, 220));
            const QString path = m_dir.filePath(u"pics/r%1.jpg"_s.arg(i));
            QVERIFY(image.save(path));
            std::array<QString, kFieldCount> fields;
            fields[FieldName] = u"r%1"_s.arg(i);
            fields[FieldImageFile] = path;
            appendToFinalSet(*f.doc, fields);
        }
        f.doc->setPathName(m_dir.filePath(u"album.lmx"_s));
        f.doc->settings().set(IntSetting::giPrAdv1, 1);
        f.doc->settings().set(StrSetting::gsPrAdv1, u"Лето"_s);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The dialog starts from the set (a folder beside it, its header as the title) and what
    // the user sets there is what is written: the records shown, their pictures' size.
    void makesTheGalleryOfTheRecordsShown()
    {
        DocumentFixture f;
        fill(f);
        filterTo(*f.doc, {4, 1, 2});
        const QString folder = m_dir.filePath(u"shown"_s);
        f.ui.onDialog([&](DialogRequest& r) {
            auto& request = static_cast<GalleryRequest&>(r);
            if (request.folder != m_dir.filePath(u"album-gallery"_s) || request.title != u"Лето" ||
                request.records != 3 || request.longestSide != 2048)
                return false;
            request.folder = folder;
            request.title = u"Море"_s;
            request.longestSide = 640;
            return true;
        });
        f.ui.onDialog(runProgress());
        QVERIFY(CreateWebGallery(*f.doc));
        QVERIFY(f.ui.scriptExhausted());
        QCOMPARE(f.ui.dialogNames, (QStringList{GalleryRequest::name(), u"SearchProgress"_s}));
        const QString index = readText(folder + u"/index.html"_s);
        QCOMPARE(shownNames(index), (QStringList{u"r4"_s, u"r1"_s, u"r2"_s}));
        QVERIFY(index.contains(u"<h1>Море</h1>"_s));
        QCOMPARE(f.ui.outcomes.size(), 1);
        QVERIFY2(f.ui.outcomes.first().contains(u"записей 3"_s), qPrintable(f.ui.outcomes.first()));
        QVERIFY(f.ui.messages.isEmpty());
    }

    void cancelled()
    {
        DocumentFixture f;
        fill(f);
        const QString folder = m_dir.filePath(u"cancelled"_s);
        f.ui.onDialog([&](DialogRequest& r) {
            static_cast<GalleryRequest&>(r).folder = folder;
            return true;
        });
        f.ui.onDialog(runProgress(1));
        QVERIFY(!CreateWebGallery(*f.doc));
        QVERIFY(!QFile::exists(folder + u"/index.html"_s));
        QCOMPARE(f.ui.outcomes, QStringList{gallery_text::cancelled()});
    }

    // No folder is asked for again; a folder holding a page of somebody else's is written
    // into only when the user agrees.
    void folderChecks()
    {
        DocumentFixture f;
        fill(f);
        const QString foreign = m_dir.filePath(u"site"_s);
        QVERIFY(QDir().mkpath(foreign));
        QFile page(foreign + u"/index.html"_s);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<p>mine</p>");
        page.close();
        for (const QString& folder : {QString(), foreign, foreign})
            f.ui.onDialog([folder](DialogRequest& r) {
                static_cast<GalleryRequest&>(r).folder = folder;
                return true;
            });
        f.ui.answer(Answer::No);
        f.ui.answer(Answer::Yes);
        f.ui.onDialog(runProgress());
        QVERIFY(CreateWebGallery(*f.doc));
        QVERIFY(f.ui.scriptExhausted());
        QCOMPARE(f.ui.messageTexts(),
                 (QStringList{gallery_text::noFolder(),
                              gallery_text::notAGallery(QDir::toNativeSeparators(foreign)),
                              gallery_text::notAGallery(QDir::toNativeSeparators(foreign))}));
        QVERIFY(QFile::exists(foreign + u'/' + GalleryManifest::fileName()));

        // Now it is a gallery of ours: made again without a question.
        f.ui.clearRecords();
        f.ui.onDialog([foreign](DialogRequest& r) {
            static_cast<GalleryRequest&>(r).folder = foreign;
            return true;
        });
        f.ui.onDialog(runProgress());
        QVERIFY(CreateWebGallery(*f.doc));
        QVERIFY(f.ui.messages.isEmpty());
    }

    void failureIsAMessage()
    {
        DocumentFixture f;
        fill(f);
        QFile file(m_dir.filePath(u"plain-file"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        f.ui.onDialog([&](DialogRequest& r) {
            static_cast<GalleryRequest&>(r).folder = file.fileName() + u"/gallery"_s;
            return true;
        });
        f.ui.onDialog(runProgress());
        QVERIFY(!CreateWebGallery(*f.doc));
        QCOMPARE(f.ui.messages.size(), 1);
        QVERIFY2(f.ui.messages.first().text.startsWith(gallery_text::failed({})) &&
                     f.ui.messages.first().text.contains(file.fileName()),
                 qPrintable(f.ui.messages.first().text));
        QVERIFY(f.ui.outcomes.isEmpty());
    }

    void enabledWhileTheSetShowsARecord()
    {
        DocumentFixture f;
        const auto table = galleryCommands();
        QVERIFY(!table.front().enabled(*f.doc));
        fill(f);
        QVERIFY(table.front().enabled(*f.doc));
    }
};

QTEST_GUILESS_MAIN(TestGalleryCommand)
#include "tst_printing_gallery_command.moc"
