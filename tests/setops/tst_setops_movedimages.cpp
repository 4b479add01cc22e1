// Pictures that moved: which records miss their file, the one walk that finds them again, and
// the rewrite of field 13 with its undo point.
#include "MovedImagesSetup.h"
#include "setops/MovedImages.h"
#include "support/DocumentFixture.h"
#include "support/NullUserInterface.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

class TestMovedImages : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    static QStringList storedOf(const CLumarexDoc& doc, const QList<qsizetype>& records)
    {
        QStringList out;
        for (qsizetype i : records)
            out << doc.finalSet().field(FieldImageFile, i);
        return out;
    }

private Q_SLOTS:
    void onlyTheUnambiguousAreProposed();
    void knownSizesDecideBetweenNames();
    void oneFileClaimedByTwoRecordsIsProposedForNeither();
    void rewrittenInThePathModeWithOneUndoPoint();
    void aRelativePathOnlyForThatVeryFile();
    void cancelledWalkProposesNothing();
    void sidecarsLeftBehindFollowTheirPictures();
};

// A picture moved without its sidecar gets it back beside it; a picture that took its own
// sidecar along keeps that one, and the one left behind stays.
void TestMovedImages::sidecarsLeftBehindFollowTheirPictures()
{
    madeFile(m_root, u"t7/new/a.jpg"_s);
    madeFile(m_root, u"t7/new/b.jpg"_s);
    madeFile(m_root, u"t7/new/b.jpg.xmp"_s, 2);
    const QString aSidecar = madeFile(m_root, u"t7/old/a.jpg.xmp"_s, 3);
    const QString bSidecar = madeFile(m_root, u"t7/old/b.jpg.xmp"_s, 4);
    BasicDocumentFixture<NullUserInterface> fixture;
    auto& [program, ui, doc] = fixture;
    addImageRecords(*doc, {m_root.filePath(u"t7/old/a.jpg"_s), m_root.filePath(u"t7/old/b.jpg"_s)});
    const MovedImageSearch s = findMovedImages(*doc, m_root.filePath(u"t7/new"_s));
    QCOMPARE(s.found.size(), 2);
    applyMovedImages(*doc, s.found);
    QVERIFY(!QFile::exists(aSidecar));
    QCOMPARE(QFileInfo(m_root.filePath(u"t7/new/a.jpg.xmp"_s)).size(), 3);
    QCOMPARE(QFileInfo(m_root.filePath(u"t7/new/b.jpg.xmp"_s)).size(), 2);
    QCOMPARE(QFileInfo(bSidecar).size(), 4);
}

void TestMovedImages::onlyTheUnambiguousAreProposed()
{
    const QString one = madeFile(m_root, u"t1/new/A/one.jpg"_s);
    const QString two = madeFile(m_root, u"t1/new/B/deeper/ДВА.JPG"_s);
    madeFile(m_root, u"t1/new/A/dup.jpg"_s);
    madeFile(m_root, u"t1/new/B/dup.jpg"_s);
    const QString present = madeFile(m_root, u"t1/here/present.jpg"_s);
    BasicDocumentFixture<NullUserInterface> fixture;
    auto& [program, ui, doc] = fixture;
    addImageRecords(*doc, {u"C:\\Old\\One.jpg"_s, u"/old/два.jpg"_s, u"/old/dup.jpg"_s,
                           u"/old/gone.jpg"_s, present, QString()});

    QCOMPARE(missingImages(*doc), (QList<qsizetype>{0, 1, 2, 3}));
    const MovedImageSearch s = findMovedImages(*doc, m_root.filePath(u"t1/new"_s));
    QVERIFY(!s.cancelled);
    QCOMPARE(s.missing, 4);
    QCOMPARE(s.filesSeen, 4);
    QCOMPARE(s.found.size(), 2);
    QCOMPARE(s.found[0].record, 0);
    QCOMPARE(s.found[0].file, one);
    QCOMPARE(s.found[0].newStored, one); // absolute mode
    QCOMPARE(s.found[1].record, 1);
    QCOMPARE(s.found[1].file, two);
    QCOMPARE(storedOf(*doc, s.ambiguous), QStringList{u"/old/dup.jpg"_s});
    QCOMPARE(storedOf(*doc, s.unfound), QStringList{u"/old/gone.jpg"_s});
    // The search itself changes nothing.
    QCOMPARE(doc->finalSet().field(FieldImageFile, 0), u"C:\\Old\\One.jpg"_s);
    QVERIFY(!doc->IsModified());
}

void TestMovedImages::knownSizesDecideBetweenNames()
{
    madeFile(m_root, u"t2/a/pic.jpg"_s, 10);
    const QString right = madeFile(m_root, u"t2/b/pic.jpg"_s, 20);
    madeFile(m_root, u"t2/c/only.jpg"_s, 5);
    BasicDocumentFixture<NullUserInterface> fixture;
    auto& [program, ui, doc] = fixture;
    addImageRecords(
        *doc, {u"/old/pic.jpg"_s, u"/gone/pic.jpg"_s, u"/old/only.jpg"_s, u"/other/pic.jpg"_s});
    // 20 bytes for /old/pic.jpg, 30 for /gone/pic.jpg (no such file), 6 for only.jpg (the
    // only name match has another size), nothing known for /other/pic.jpg.
    const KnownFileSize sizes = [](const QString& path) -> std::optional<qint64> {
        if (path == u"/old/pic.jpg")
            return 20;
        if (path == u"/gone/pic.jpg")
            return 30;
        if (path == u"/old/only.jpg")
            return 6;
        return std::nullopt;
    };
    const MovedImageSearch s = findMovedImages(*doc, m_root.filePath(u"t2"_s), sizes);
    QCOMPARE(s.found.size(), 1);
    QCOMPARE(s.found[0].record, 0);
    QCOMPARE(s.found[0].file, right);
    QCOMPARE(s.unfound, (QList<qsizetype>{1, 2}));
    QCOMPARE(s.ambiguous, QList<qsizetype>{3});
}

void TestMovedImages::oneFileClaimedByTwoRecordsIsProposedForNeither()
{
    const QString file = madeFile(m_root, u"t3/a.jpg"_s);
    BasicDocumentFixture<NullUserInterface> fixture;
    auto& [program, ui, doc] = fixture;
    addImageRecords(*doc, {u"/x/a.jpg"_s, u"/y/a.jpg"_s, u"/z/b.jpg"_s});
    MovedImageSearch s = findMovedImages(*doc, m_root.filePath(u"t3"_s));
    QVERIFY(s.found.isEmpty());
    QCOMPARE(s.ambiguous, (QList<qsizetype>{0, 1}));
    QCOMPARE(s.unfound, QList<qsizetype>{2});

    // The same stored path twice is one picture listed twice: both follow it.
    setFinalField(*doc, FieldImageFile, 1, u"/x/a.jpg"_s);
    s = findMovedImages(*doc, m_root.filePath(u"t3"_s));
    QCOMPARE(s.found.size(), 2);
    QCOMPARE(s.found[1].file, file);
}

void TestMovedImages::rewrittenInThePathModeWithOneUndoPoint()
{
    // The set file sits beside its picture folder; one picture was moved into it, another
    // elsewhere.
    const QString inImages = madeFile(m_root, u"t4/set/Images/a.jpg"_s);
    const QString outside = madeFile(m_root, u"t4/set/Images/more/b.jpg"_s);
    BasicDocumentFixture<NullUserInterface> fixture;
    auto& [program, ui, doc] = fixture;
    doc->setPathName(m_root.filePath(u"t4/set/set.lmx"_s));
    doc->settings().set(IntSetting::giDop1, 1);
    doc->settings().set(StrSetting::gsDop2, u"Images\\"_s);
    addImageRecords(*doc, {u"Pictures\\a.jpg"_s, u"Pictures\\b.jpg"_s, u"/keep/c.jpg"_s});
    const MovedImageSearch s = findMovedImages(*doc, m_root.filePath(u"t4"_s));
    QCOMPARE(s.found.size(), 2);
    QCOMPARE(s.found[0].newStored, u"Images\\a.jpg"_s);
    // Prefix and name would not find this one: it keeps the place it was found at.
    QCOMPARE(s.found[1].newStored, outside);

    applyMovedImages(*doc, s.found);
    const CRecordTable& set = doc->finalSet();
    QCOMPARE(set.field(FieldImageFile, 0), u"Images\\a.jpg"_s);
    QCOMPARE(set.field(FieldImageFile, 1), outside);
    QCOMPARE(set.field(FieldImageFile, 2), u"/keep/c.jpg"_s);
    QVERIFY(doc->IsModified());
    QVERIFY(doc->isUndoAvailable());
    QVERIFY(doc->undoPrompt().contains(movedImagesUndoName()));
    QCOMPARE(missingImages(*doc), QList<qsizetype>{2});
    Q_UNUSED(inImages);

    doc->OnUndoLastAction();
    QCOMPARE(doc->finalSet().field(FieldImageFile, 0), u"Pictures\\a.jpg"_s);
    QCOMPARE(doc->finalSet().field(FieldImageFile, 1), u"Pictures\\b.jpg"_s);
}

// The prefix and the name are written only when they find the very file found, however the
// set's folder is reached; a picture of the same name already at the prefix is another one.
void TestMovedImages::aRelativePathOnlyForThatVeryFile()
{
    madeFile(m_root, u"t6/real/Images/a.jpg"_s, 5); // someone else's picture of the same name
    const QString movedA = madeFile(m_root, u"t6/elsewhere/a.jpg"_s, 9);
    madeFile(m_root, u"t6/real/Images/b.jpg"_s, 7);
    QVERIFY(QFile::link(m_root.filePath(u"t6/real"_s), m_root.filePath(u"t6/link"_s)));
    BasicDocumentFixture<NullUserInterface> fixture;
    auto& [program, ui, doc] = fixture;
    // The set is opened through the link to its folder.
    doc->setPathName(m_root.filePath(u"t6/link/set.lmx"_s));
    doc->settings().set(IntSetting::giDop1, 1);
    doc->settings().set(StrSetting::gsDop2, u"Images\\"_s);
    addImageRecords(*doc, {u"Old\\a.jpg"_s, u"Old\\b.jpg"_s});

    MovedImageSearch s = findMovedImages(*doc, m_root.filePath(u"t6/elsewhere"_s));
    QCOMPARE(s.found.size(), 1);
    QCOMPARE(s.found[0].file, movedA);
    QCOMPARE(s.found[0].newStored, movedA);
    QCOMPARE(movedImageStoredPath(*doc, movedA), movedA);

    // Found in the set's own folder under its real name: the prefix finds it through the link.
    s = findMovedImages(*doc, m_root.filePath(u"t6/real/Images"_s));
    QCOMPARE(s.found.size(), 2);
    QCOMPARE(s.found[1].record, 1);
    QCOMPARE(s.found[1].file, m_root.filePath(u"t6/real/Images/b.jpg"_s));
    QCOMPARE(s.found[1].newStored, u"Images\\b.jpg"_s);
}

void TestMovedImages::cancelledWalkProposesNothing()
{
    for (int i = 0; i < 1100; ++i)
        madeFile(m_root, u"t5/f%1.jpg"_s.arg(i));
    BasicDocumentFixture<NullUserInterface> fixture;
    auto& [program, ui, doc] = fixture;
    addImageRecords(*doc, {u"/old/f1.jpg"_s});
    qsizetype reported = 0;
    const MovedImageSearch s =
        findMovedImages(*doc, m_root.filePath(u"t5"_s), {}, [&](qsizetype seen) {
            reported = seen;
            return false;
        });
    QVERIFY(s.cancelled);
    QCOMPARE(reported, 1024);
    QVERIFY(s.found.isEmpty());
}

QTEST_GUILESS_MAIN(TestMovedImages)
#include "tst_setops_movedimages.moc"
