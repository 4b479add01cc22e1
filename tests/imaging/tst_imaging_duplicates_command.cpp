// The command that finds duplicate pictures in a set, end to end through a scripted user
// interface on real files: the mode, the search with its Cancel, the marks, the one undo
// point, the preliminary set and the trash.
#include "imaging/DuplicatesCommand.h"
#include "imaging/DuplicatesRequest.h"
#include "imaging/PictureHashCache.h"
#include "setops/SearchProgressRequest.h"
#include "support/DocumentFixture.h"
#include "support/ScriptedUserInterface.h"
#include "support/SyntheticPhoto.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

enum class Stop { AtMode, DuringSearch, AtDialog, NothingMarked };

void setAge(const QString& path, int daysAgo)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime(QDate(2024, 1, 1), QTime(12, 0)).addDays(-daysAgo),
                             QFileDevice::FileModificationTime));
}

void addRecord(CRecordTable& set, const QString& name, const QString& stored)
{
    std::array<QString, kFieldCount> f;
    f[FieldName] = name;
    f[FieldImageFile] = stored;
    set.appendFields(f);
}

void addRecord(CLumarexDoc& doc, const QString& name, const QString& stored)
{
    setUpFinalSet(doc, [&](FinalSetChange& change) { addRecord(change.set(), name, stored); });
}

// Runs the search to its end, as the progress dialog does.
bool searchToTheEnd(DialogRequest& r)
{
    static_cast<SearchProgressRequest&>(r).run([](qsizetype) { return true; });
    return true;
}

QStringList pathsOf(const QList<DuplicatesRequest::Entry>& group)
{
    QStringList paths;
    for (const DuplicatesRequest::Entry& e : group)
        paths.append(QFileInfo(e.path).fileName());
    return paths;
}

} // namespace

class TestDuplicatesCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString at(const QString& name) const { return m_dir.filePath(u"Images/"_s + name); }

    // a.jpg the oldest; a-copy.jpg its bytes; a-small.jpg the picture halved and recompressed;
    // b.png and c.jpg other pictures.
    void makePictures()
    {
        QDir(m_dir.path()).mkpath(u"Images"_s);
        const QImage photo = syntheticPhoto(800, 600, 7);
        QVERIFY(photo.save(at(u"a.jpg"_s), "JPEG", 90));
        QVERIFY(QFile::copy(at(u"a.jpg"_s), at(u"a-copy.jpg"_s)));
        QVERIFY(photo.scaled(400, 300, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    .save(at(u"a-small.jpg"_s), "JPEG", 60));
        QVERIFY(syntheticPhoto(800, 600, 8).save(at(u"b.png"_s), "PNG"));
        QVERIFY(syntheticPhoto(640, 480, 9).save(at(u"c.jpg"_s), "JPEG", 90));
        setAge(at(u"a.jpg"_s), 30);
        setAge(at(u"a-copy.jpg"_s), 2);
        setAge(at(u"a-small.jpg"_s), 1);
    }

    // r0 a.jpg, r1 b.png, r2 a-copy.jpg (stored relative to the set file), r3 a-small.jpg,
    // r4 c.jpg.
    void fillFinalSet(CLumarexDoc& doc)
    {
        doc.setPathName(m_dir.filePath(u"set.lmx"_s));
        addRecord(doc, u"r0"_s, at(u"a.jpg"_s));
        addRecord(doc, u"r1"_s, at(u"b.png"_s));
        addRecord(doc, u"r2"_s, u"Images\\a-copy.jpg"_s);
        addRecord(doc, u"r3"_s, at(u"a-small.jpg"_s));
        addRecord(doc, u"r4"_s, at(u"c.jpg"_s));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        makePictures();
    }

    // No: the files of one content; Yes: the resized and recompressed copy too. The one to
    // keep comes first and unmarked, the rest marked, each with its facts and thumbnail; OK
    // takes the marked records out in one undo point, which brings them back.
    void finalSetGroupsAndUndo_data()
    {
        QTest::addColumn<bool>("near");
        QTest::addColumn<QStringList>("group");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("same files") << false << QStringList{u"a.jpg"_s, u"a-copy.jpg"_s}
                                    << QStringList{u"r0"_s, u"r1"_s, u"r3"_s, u"r4"_s};
        QTest::newRow("also copies")
            << true << QStringList{u"a.jpg"_s, u"a-copy.jpg"_s, u"a-small.jpg"_s}
            << QStringList{u"r0"_s, u"r1"_s, u"r4"_s};
    }
    void finalSetGroupsAndUndo()
    {
        QFETCH(bool, near);
        QFETCH(QStringList, group);
        QFETCH(QStringList, left);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        fillFinalSet(*doc);
        const CRecordTable before = doc->finalSet();

        ui.answer(near ? Answer::Yes : Answer::No);
        ui.onDialog(searchToTheEnd);
        DuplicatesRequest shown;
        ui.onDialog([&shown](DialogRequest& r) {
            shown = static_cast<DuplicatesRequest&>(r);
            return true;
        });
        QVERIFY(FindDuplicates(*doc, DuplicateSource::Final));
        QVERIFY2(ui.unexpected.isEmpty(), qPrintable(ui.unexpected));
        QCOMPARE(ui.dialogNames,
                 (QStringList{SearchProgressRequest::name(), DuplicatesRequest::name()}));

        QCOMPARE(shown.groups.size(), 1);
        const QList<DuplicatesRequest::Entry>& entries = shown.groups.first();
        QCOMPARE(pathsOf(entries), group);
        QCOMPARE(entries.at(0).record, 0);
        QCOMPARE(entries.at(1).record, 2);
        QCOMPARE(entries.at(1).path, at(u"a-copy.jpg"_s)); // resolved against the set file
        for (qsizetype k = 0; k < entries.size(); ++k) {
            const DuplicatesRequest::Entry& e = entries.at(k);
            QCOMPARE(e.marked, k > 0);
            QCOMPARE(e.name, u"r%1"_s.arg(e.record));
            QCOMPARE(e.bytes, QFileInfo(e.path).size());
            QCOMPARE(e.modified, QFileInfo(e.path).lastModified());
            QVERIFY(!e.thumbnail.isNull());
            QVERIFY(std::max(e.thumbnail.width(), e.thumbnail.height()) <=
                    DuplicatesRequest::kThumbnailSide);
        }
        QCOMPARE(entries.at(0).pixels, QSize(800, 600));
        if (near) {
            QCOMPARE(entries.at(2).pixels, QSize(400, 300));
            // The likeness of every picture searched is kept for the next search.
            QVERIFY(PictureHashCache().size() >= 5);
        }

        QCOMPARE(doc->finalSet().column(FieldName), left);
        QVERIFY(doc->IsModified());
        QVERIFY(doc->isUndoAvailable());
        QVERIFY2(doc->undoPrompt().contains(duplicates_text::undoName()),
                 qPrintable(doc->undoPrompt()));
        QCOMPARE(ui.outcomes, QStringList{duplicates_text::removed(group.size() - 1)});
        for (const QString& name : group)
            QVERIFY2(QFile::exists(at(name)), qPrintable(name));

        ui.answer(Answer::Yes);
        doc->OnUndoLastAction();
        QCOMPARE(doc->finalSet().column(FieldName), before.column(FieldName));
    }

    // Cancel at the mode, during the search or in the dialog, or OK with nothing marked:
    // the set, its undo and its modified flag stay as they were.
    void cancelChangesNothing_data()
    {
        QTest::addColumn<int>("stop");
        QTest::newRow("mode") << int(Stop::AtMode);
        QTest::newRow("search") << int(Stop::DuringSearch);
        QTest::newRow("dialog") << int(Stop::AtDialog);
        QTest::newRow("nothing marked") << int(Stop::NothingMarked);
    }
    void cancelChangesNothing()
    {
        QFETCH(int, stop);
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        fillFinalSet(*doc);
        const CRecordTable before = doc->finalSet();
        ui.answer(stop == int(Stop::AtMode) ? Answer::Cancel : Answer::Yes);
        if (stop == int(Stop::DuringSearch)) {
            ui.onDialog([](DialogRequest& r) {
                qsizetype calls = 0;
                static_cast<SearchProgressRequest&>(r).run(
                    [&calls](qsizetype) { return ++calls < 2; });
                return false;
            });
        } else if (stop != int(Stop::AtMode)) {
            ui.onDialog(searchToTheEnd);
            ui.onDialog([stop](DialogRequest& r) {
                auto& request = static_cast<DuplicatesRequest&>(r);
                for (auto& group : request.groups)
                    for (auto& e : group)
                        e.marked = false;
                request.moveToTrash = true;
                return stop == int(Stop::NothingMarked);
            });
        }
        QVERIFY(!FindDuplicates(*doc, DuplicateSource::Final));
        QVERIFY2(ui.unexpected.isEmpty(), qPrintable(ui.unexpected));
        QVERIFY(ui.scriptExhausted());
        QVERIFY(doc->finalSet() == before);
        QVERIFY(!doc->isUndoAvailable());
        QVERIFY(!doc->IsModified());
        QVERIFY(ui.outcomes.isEmpty());
        QCOMPARE(ui.messages.size(), 1); // the mode question alone
    }

    void noDuplicatesIsNoticed()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecord(*doc, u"b"_s, at(u"b.png"_s));
        addRecord(*doc, u"c"_s, at(u"c.jpg"_s));
        addRecord(*doc, u"gone"_s, at(u"gone.jpg"_s));
        ui.answer(Answer::Yes);
        ui.onDialog(searchToTheEnd);
        QVERIFY(!FindDuplicates(*doc, DuplicateSource::Final));
        QCOMPARE(ui.messageTexts().last(), duplicates_text::noneFound());
        QCOMPARE(ui.dialogNames, QStringList{SearchProgressRequest::name()});
        QCOMPARE(doc->finalSet().recordCount(), 3);
    }

    // Two records of one file are duplicates even where no other file is; under a filter
    // only the shown records are searched, and the removal reaches the full set.
    void sameFileTwiceUnderFilter()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecord(*doc, u"hidden"_s, at(u"a-copy.jpg"_s));
        addRecord(*doc, u"b1"_s, at(u"b.png"_s));
        addRecord(*doc, u"c"_s, at(u"c.jpg"_s));
        addRecord(*doc, u"b2"_s, at(u"b.png"_s));
        filterTo(*doc, {1, 2, 3});
        ui.answer(Answer::No);
        ui.onDialog(searchToTheEnd);
        ui.onDialog([](DialogRequest& r) {
            const auto& groups = static_cast<DuplicatesRequest&>(r).groups;
            return groups.size() == 1 &&
                   pathsOf(groups.first()) == QStringList{u"b.png"_s, u"b.png"_s};
        });
        QVERIFY(FindDuplicates(*doc, DuplicateSource::Final));
        QCOMPARE(doc->finalSet().column(FieldName), (QStringList{u"b1"_s, u"c"_s}));
        QCOMPARE(doc->fullSet().column(FieldName), (QStringList{u"hidden"_s, u"b1"_s, u"c"_s}));
    }

    // The preliminary set loses its rows and repaints; it has no undo, and the final set's
    // undo point stays.
    void preliminarySet()
    {
        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        for (const QString& name : {u"a-copy.jpg"_s, u"a.jpg"_s, u"b.png"_s})
            addRecord(doc->preliminarySet(), name, at(name));
        addRecord(*doc, u"kept"_s, at(u"c.jpg"_s));
        doc->RecordUndoPoint(u"правку"_s);
        ui.answer(Answer::No);
        ui.onDialog(searchToTheEnd);
        ui.onDialog([](DialogRequest& r) {
            const auto& groups = static_cast<DuplicatesRequest&>(r).groups;
            // The older file is the one to keep, whatever the order of the listing.
            return groups.size() == 1 &&
                   pathsOf(groups.first()) == QStringList{u"a.jpg"_s, u"a-copy.jpg"_s};
        });
        QVERIFY(FindDuplicates(*doc, DuplicateSource::Preliminary));
        QCOMPARE(doc->preliminarySet().column(FieldName), (QStringList{u"a.jpg"_s, u"b.png"_s}));
        QCOMPARE(doc->finalSet().recordCount(), 1);
        QVERIFY(ui.redraws.contains(Redraw::PreliminaryPane));
        QVERIFY(doc->isUndoAvailable());
        QVERIFY(!doc->undoPrompt().contains(duplicates_text::undoName()));
        QVERIFY(QFile::exists(at(u"a-copy.jpg"_s)));
    }

    // Asked for, the trash comes after a question naming the count: Yes moves the marked files
    // into the desktop's trash with their trash info, also where the user's data folder does
    // not exist yet; No moves none. A file another record still shows is never moved.
    void trash_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::addColumn<bool>("noDataFolder");
        QTest::newRow("yes") << true << false;
        QTest::newRow("yes, no data folder yet") << true << true;
        QTest::newRow("no") << false << false;
    }
    void trash()
    {
        QFETCH(bool, agree);
        QFETCH(bool, noDataFolder);
        QTemporaryDir dir;
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard([&dataHome] { qputenv("XDG_DATA_HOME", dataHome); });
        if (noDataFolder)
            qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(u"home/.local/share"_s)));
        const QString one = dir.filePath(u"one.jpg"_s);
        const QString two = dir.filePath(u"two.jpg"_s);
        const QString shared = dir.filePath(u"shared.jpg"_s);
        QVERIFY(syntheticPhoto(320, 240, 3).save(one, "JPEG", 90));
        QVERIFY(QFile::copy(one, two));
        QVERIFY(syntheticPhoto(320, 240, 4).save(shared, "JPEG", 90));
        setAge(one, 10);

        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecord(*doc, u"one"_s, one);
        addRecord(*doc, u"two"_s, two);
        addRecord(*doc, u"shared1"_s, shared);
        addRecord(*doc, u"shared2"_s, shared);
        ui.answer(Answer::No);
        ui.onDialog(searchToTheEnd);
        ui.onDialog([](DialogRequest& r) {
            static_cast<DuplicatesRequest&>(r).moveToTrash = true;
            return true;
        });
        ui.answer(agree ? Answer::Yes : Answer::No);
        QVERIFY(FindDuplicates(*doc, DuplicateSource::Final));
        QVERIFY2(ui.unexpected.isEmpty(), qPrintable(ui.unexpected));
        QCOMPARE(doc->finalSet().column(FieldName), (QStringList{u"one"_s, u"shared1"_s}));
        QCOMPARE(ui.messages.size(), 2);
        QCOMPARE(ui.messages.last().text, duplicates_text::trashQuestion(1));
        QCOMPARE(ui.messages.last().buttons, Buttons::YesNoDefaultNo);

        QDir trash(qEnvironmentVariable("XDG_DATA_HOME") + u"/Trash"_s);
        QCOMPARE(QFile::exists(two), !agree);
        QCOMPARE(trash.exists(u"files/two.jpg"_s), agree);
        QCOMPARE(trash.exists(u"info/two.jpg.trashinfo"_s), agree);
        QVERIFY(QFile::exists(one));
        QVERIFY(QFile::exists(shared));
        QCOMPARE(ui.outcomes, QStringList{agree ? duplicates_text::removedAndTrashed(2, 1)
                                                : duplicates_text::removed(2)});
        QVERIFY(!QFileInfo::exists(u"files"_s)); // nothing in the current folder
        if (agree)
            QVERIFY(trash.removeRecursively());
    }

    // Hard links are one file of two records: the dialog gets them as one file of the group,
    // and the trash takes a name only with every other name of its file; one whose file
    // another record keeps is left where it is, and the user is told so.
    void hardLinksAreOneFile_data()
    {
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<QStringList>("trashed");
        QTest::addColumn<qsizetype>("leftNames");
        QTest::newRow("the link and the copy")
            << QStringList{u"link"_s, u"copy"_s} << QStringList{u"copy.jpg"_s} << qsizetype(1);
        QTest::newRow("both names") << QStringList{u"one"_s, u"link"_s}
                                    << QStringList{u"one.jpg"_s, u"one_link.jpg"_s} << qsizetype(0);
        QTest::newRow("the link alone") << QStringList{u"link"_s} << QStringList{} << qsizetype(1);
    }
    void hardLinksAreOneFile()
    {
        QFETCH(QStringList, marked);
        QFETCH(QStringList, trashed);
        QFETCH(qsizetype, leftNames);
        QTemporaryDir dir;
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard([&dataHome] { qputenv("XDG_DATA_HOME", dataHome); });
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(u"share"_s)));
        const auto path = [&](const QString& name) { return dir.filePath(name); };
        QVERIFY(syntheticPhoto(320, 240, 5).save(path(u"one.jpg"_s), "JPEG", 90));
        QVERIFY(QFile::copy(path(u"one.jpg"_s), path(u"copy.jpg"_s)));
        QVERIFY(::link(QFile::encodeName(path(u"one.jpg"_s)).constData(),
                       QFile::encodeName(path(u"one_link.jpg"_s)).constData()) == 0);
        setAge(path(u"one.jpg"_s), 10);

        DocumentFixture fixture;
        auto& [program, ui, doc] = fixture;
        addRecord(*doc, u"copy"_s, path(u"copy.jpg"_s));
        addRecord(*doc, u"one"_s, path(u"one.jpg"_s));
        addRecord(*doc, u"link"_s, path(u"one_link.jpg"_s));
        ui.answer(Answer::No);
        ui.onDialog(searchToTheEnd);
        QList<DuplicatesRequest::Entry> shown;
        ui.onDialog([&](DialogRequest& r) {
            auto& request = static_cast<DuplicatesRequest&>(r);
            if (request.groups.size() != 1)
                return false;
            shown = request.groups.first();
            for (DuplicatesRequest::Entry& e : request.groups.first())
                e.marked = marked.contains(e.name);
            request.moveToTrash = true;
            return true;
        });
        const QString notMoved =
            leftNames > 0 ? duplicates_text::sameFileStays(leftNames) : QString();
        if (!trashed.isEmpty())
            ui.answer(Answer::Yes);
        QVERIFY(FindDuplicates(*doc, DuplicateSource::Final));
        QVERIFY2(ui.unexpected.isEmpty(), qPrintable(ui.unexpected));
        QVERIFY(ui.scriptExhausted());

        QCOMPARE(pathsOf(shown), (QStringList{u"one.jpg"_s, u"one_link.jpg"_s, u"copy.jpg"_s}));
        QCOMPARE(shown[0].file, shown[1].file);
        QVERIFY(shown[2].file != shown[0].file);
        if (trashed.isEmpty())
            QCOMPARE(ui.messageTexts().last(), notMoved);
        else
            QCOMPARE(ui.messageTexts().last(),
                     leftNames > 0
                         ? duplicates_text::trashQuestion(trashed.size()) + u"\n\n"_s + notMoved
                         : duplicates_text::trashQuestion(trashed.size()));
        for (const QString& name : {u"one.jpg"_s, u"one_link.jpg"_s, u"copy.jpg"_s})
            QCOMPARE(QFile::exists(path(name)), !trashed.contains(name));
        QCOMPARE(ui.outcomes,
                 QStringList{trashed.isEmpty() ? duplicates_text::removed(marked.size())
                                               : duplicates_text::removedAndTrashed(
                                                     marked.size(), trashed.size())});
    }

    void fileCountsReadAsRussian_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << u"1 файл"_s;
        QTest::newRow("3") << 3 << u"3 файла"_s;
        QTest::newRow("5") << 5 << u"5 файлов"_s;
        QTest::newRow("11") << 11 << u"11 файлов"_s;
        QTest::newRow("12") << 12 << u"12 файлов"_s;
        QTest::newRow("21") << 21 << u"21 файл"_s;
        QTest::newRow("104") << 104 << u"104 файла"_s;
        QTest::newRow("111") << 111 << u"111 файлов"_s;
    }
    void fileCountsReadAsRussian()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(duplicates_text::files(count), text);
    }
};

QTEST_GUILESS_MAIN(TestDuplicatesCommand)
#include "tst_imaging_duplicates_command.moc"
