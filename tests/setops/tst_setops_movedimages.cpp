// Pictures that moved: which records miss their file, the one walk that finds them again, and
// the rewrite of field 13 with its undo point.
#include "setops/MovedImages.h"
#include "support/NullUserInterface.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lmx;
using namespace lmx::test;

class TestMovedImages : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    QString make(const QString& relative, int bytes = 1)
    {
        const QString path = m_root.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(QByteArray(bytes, 'x'));
        return path;
    }

    static void addImages(CLumarexDoc& doc, const QStringList& stored)
    {
        for (const QString& s : stored) {
            std::array<QString, kFieldCount> f;
            f[FieldName] = QStringLiteral("r%1").arg(doc.finalSet().recordCount());
            f[FieldImageFile] = s;
            doc.finalSet().appendFields(f);
        }
        doc.Reindex();
    }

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
    void cancelledWalkProposesNothing();
};

void TestMovedImages::onlyTheUnambiguousAreProposed()
{
    const QString one = make(QStringLiteral("t1/new/A/one.jpg"));
    const QString two = make(QStringLiteral("t1/new/B/deeper/ДВА.JPG"));
    make(QStringLiteral("t1/new/A/dup.jpg"));
    make(QStringLiteral("t1/new/B/dup.jpg"));
    const QString present = make(QStringLiteral("t1/here/present.jpg"));
    TestProgram program;
    NullUserInterface ui;
    auto doc = program.newDocument(ui);
    addImages(*doc, {QStringLiteral("C:\\Old\\One.jpg"), QStringLiteral("/old/два.jpg"),
                     QStringLiteral("/old/dup.jpg"), QStringLiteral("/old/gone.jpg"), present,
                     QString()});

    QCOMPARE(missingImages(*doc), (QList<qsizetype>{0, 1, 2, 3}));
    const MovedImageSearch s = findMovedImages(*doc, m_root.filePath(QStringLiteral("t1/new")));
    QVERIFY(!s.cancelled);
    QCOMPARE(s.missing, 4);
    QCOMPARE(s.filesSeen, 4);
    QCOMPARE(s.found.size(), 2);
    QCOMPARE(s.found[0].record, 0);
    QCOMPARE(s.found[0].file, one);
    QCOMPARE(s.found[0].newStored, one); // absolute mode
    QCOMPARE(s.found[1].record, 1);
    QCOMPARE(s.found[1].file, two);
    QCOMPARE(storedOf(*doc, s.ambiguous), QStringList{QStringLiteral("/old/dup.jpg")});
    QCOMPARE(storedOf(*doc, s.unfound), QStringList{QStringLiteral("/old/gone.jpg")});
    // The search itself changes nothing.
    QCOMPARE(doc->finalSet().field(FieldImageFile, 0), QStringLiteral("C:\\Old\\One.jpg"));
    QVERIFY(!doc->IsModified());
}

void TestMovedImages::knownSizesDecideBetweenNames()
{
    make(QStringLiteral("t2/a/pic.jpg"), 10);
    const QString right = make(QStringLiteral("t2/b/pic.jpg"), 20);
    make(QStringLiteral("t2/c/only.jpg"), 5);
    TestProgram program;
    NullUserInterface ui;
    auto doc = program.newDocument(ui);
    addImages(*doc, {QStringLiteral("/old/pic.jpg"), QStringLiteral("/gone/pic.jpg"),
                     QStringLiteral("/old/only.jpg"), QStringLiteral("/other/pic.jpg")});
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
    const MovedImageSearch s = findMovedImages(*doc, m_root.filePath(QStringLiteral("t2")), sizes);
    QCOMPARE(s.found.size(), 1);
    QCOMPARE(s.found[0].record, 0);
    QCOMPARE(s.found[0].file, right);
    QCOMPARE(s.unfound, (QList<qsizetype>{1, 2}));
    QCOMPARE(s.ambiguous, QList<qsizetype>{3});
}

void TestMovedImages::oneFileClaimedByTwoRecordsIsProposedForNeither()
{
    const QString file = make(QStringLiteral("t3/a.jpg"));
    TestProgram program;
    NullUserInterface ui;
    auto doc = program.newDocument(ui);
    addImages(*doc,
              {QStringLiteral("/x/a.jpg"), QStringLiteral("/y/a.jpg"), QStringLiteral("/z/b.jpg")});
    MovedImageSearch s = findMovedImages(*doc, m_root.filePath(QStringLiteral("t3")));
    QVERIFY(s.found.isEmpty());
    QCOMPARE(s.ambiguous, (QList<qsizetype>{0, 1}));
    QCOMPARE(s.unfound, QList<qsizetype>{2});

    // The same stored path twice is one picture listed twice: both follow it.
    doc->finalSet().setField(FieldImageFile, 1, QStringLiteral("/x/a.jpg"));
    s = findMovedImages(*doc, m_root.filePath(QStringLiteral("t3")));
    QCOMPARE(s.found.size(), 2);
    QCOMPARE(s.found[1].file, file);
}

void TestMovedImages::rewrittenInThePathModeWithOneUndoPoint()
{
    // The set file sits beside its picture folder; one picture was moved into it, another
    // elsewhere.
    const QString inImages = make(QStringLiteral("t4/set/Images/a.jpg"));
    const QString outside = make(QStringLiteral("t4/set/Images/more/b.jpg"));
    TestProgram program;
    NullUserInterface ui;
    auto doc = program.newDocument(ui);
    doc->setPathName(m_root.filePath(QStringLiteral("t4/set/set.lmx")));
    doc->settings().set(IntSetting::giDop1, 1);
    doc->settings().set(StrSetting::gsDop2, QStringLiteral("Images\\"));
    addImages(*doc, {QStringLiteral("Pictures\\a.jpg"), QStringLiteral("Pictures\\b.jpg"),
                     QStringLiteral("/keep/c.jpg")});
    const MovedImageSearch s = findMovedImages(*doc, m_root.filePath(QStringLiteral("t4")));
    QCOMPARE(s.found.size(), 2);
    QCOMPARE(s.found[0].newStored, QStringLiteral("Images\\a.jpg"));
    // Prefix and name would not find this one: it keeps the place it was found at.
    QCOMPARE(s.found[1].newStored, outside);

    applyMovedImages(*doc, s.found);
    const CRecordTable& set = doc->finalSet();
    QCOMPARE(set.field(FieldImageFile, 0), QStringLiteral("Images\\a.jpg"));
    QCOMPARE(set.field(FieldImageFile, 1), outside);
    QCOMPARE(set.field(FieldImageFile, 2), QStringLiteral("/keep/c.jpg"));
    QVERIFY(doc->IsModified());
    QVERIFY(doc->isUndoAvailable());
    QVERIFY(doc->undoPrompt().contains(movedImagesUndoName()));
    QCOMPARE(missingImages(*doc), QList<qsizetype>{2});
    Q_UNUSED(inImages);

    doc->OnUndoLastAction();
    QCOMPARE(doc->finalSet().field(FieldImageFile, 0), QStringLiteral("Pictures\\a.jpg"));
    QCOMPARE(doc->finalSet().field(FieldImageFile, 1), QStringLiteral("Pictures\\b.jpg"));
}

void TestMovedImages::cancelledWalkProposesNothing()
{
    for (int i = 0; i < 1100; ++i)
        make(QStringLiteral("t5/f%1.jpg").arg(i));
    TestProgram program;
    NullUserInterface ui;
    auto doc = program.newDocument(ui);
    addImages(*doc, {QStringLiteral("/old/f1.jpg")});
    qsizetype reported = 0;
    const MovedImageSearch s =
        findMovedImages(*doc, m_root.filePath(QStringLiteral("t5")), {}, [&](qsizetype seen) {
            reported = seen;
            return false;
        });
    QVERIFY(s.cancelled);
    QCOMPARE(reported, 1024);
    QVERIFY(s.found.isEmpty());
}

QTEST_GUILESS_MAIN(TestMovedImages)
#include "tst_setops_movedimages.moc"
