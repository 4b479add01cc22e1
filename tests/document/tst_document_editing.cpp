#include "document/AdditionalSettingsRequest.h"
#include "document/CommandIds.h"
#include "document/EditAllRequest.h"
#include "document/EditSelRequest.h"
#include "document/EditingCommands.h"
#include "document/FieldSettingsRequest.h"
#include "document/ProgramContext.h"
#include "document/SettingsTable.h"
#include "document/ViewSettingsRequest.h"
#include "document/XmpFieldMapping.h"
#include "platform/FileNameBytes.h"
#include "platform/InvalidArgument.h"
#include "platform/ProfileStore.h"
#include "setops/Filter.h"
#include "support/DocumentFixture.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

class TestEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void emptySetIsRefused_data();
    void emptySetIsRefused();
    void editSelectedHandsOverAndWritesBack();
    void editSelectedOkWithoutChangeStillRecords();
    void editSelectedCancelChangesNothing();
    void editSelectedBadIndex();
    void editSelectedUnderFilterSurvivesRemovingIt();
    void editAllWritesEveryRecord();
    void editAllUnderFilterWritesIntoFullSet();
    void editAllCancel();
    void viewAndFieldSettings();
    void additionalSettingsStore_data();
    void additionalSettingsStore();
    void additionalSettingsCancelAfterDirectoryChange();
    void additionalSettingsThumbnailsAheadInTheRegistry();
    void modernFormatsInTheRegistryOnly();
    void commandsAreHandled();
    void fileNamesNotInUtf8AreEditedAsShown();

private:
    std::unique_ptr<TestProgram> m_program;
    std::unique_ptr<ScriptedUserInterface> m_ui;
    std::unique_ptr<CLumarexDoc> m_doc;
};

// Gives every test and data row its own program, user interface and document. The document comes
// last because it is created from the other two.
void TestEditing::init()
{
    m_program = std::make_unique<TestProgram>();
    m_ui = std::make_unique<ScriptedUserInterface>();
    m_doc = m_program->newDocument(*m_ui);
}

void TestEditing::emptySetIsRefused_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("edit selected") << cmd::EditSelected;
    QTest::newRow("edit all") << cmd::EditAll;
}

void TestEditing::emptySetIsRefused()
{
    QFETCH(int, command);
    // Index 0 is outside an empty set as well, but the user must get the message here and not the
    // InvalidArgument that editSelectedBadIndex expects.
    const bool changed = command == cmd::EditAll ? OnEditAll(*m_doc) : OnEditSelected(*m_doc, 0);
    QVERIFY(!changed);
    QCOMPARE(m_ui->messageTexts(), QStringList{u"Нет изображений для модификации."_s});
    QCOMPARE(m_ui->messages.first().buttons, Buttons::Ok);
    // The refusal has to come before a dialog is opened.
    QVERIFY(m_ui->dialogNames.isEmpty());
    QVERIFY(!m_doc->IsModified());
}

void TestEditing::editSelectedHandsOverAndWritesBack()
{
    addRecords(*m_doc, {u"a"_s, u"b"_s, u"c"_s});
    // A blank field name must reach the dialog blank, without a default filled in; the callback
    // checks this for field 4.
    m_doc->settings().set(selName(4), QString());
    m_doc->settings().set(IntSetting::giDop1, 1);
    m_doc->settings().set(StrSetting::gsDop2, u"Pics\\"_s);
    m_ui->onDialog([](DialogRequest& r) {
        // The cast throws if another kind of dialog is opened, so the callback also checks the
        // request's type.
        auto& request = dynamic_cast<EditSelRequest&>(r);
        if (request.fields[0] != u"b"_s || request.indexKey != u"1"_s ||
            request.fieldNames.value(0) != u"Имя"_s || !request.fieldNames.value(4).isEmpty() ||
            request.pathMode != 1 || request.prefix != u"Pics\\"_s)
            return false;
        request.fields[0] = u"renamed"_s;
        request.fields[12] = u"Pics\\x.jpg"_s;
        request.indexKey = u"99"_s; // the key is not written back
        return true;
    });
    QVERIFY(OnEditSelected(*m_doc, 1));
    const CRecordTable& set = m_doc->finalSet();
    QCOMPARE(set.field(0, 1), u"renamed"_s);
    QCOMPARE(set.field(12, 1), u"Pics\\x.jpg"_s);
    // Fields the dialog left alone keep their values, and the record next to it stays untouched.
    QCOMPARE(set.field(1, 1), u"b-data"_s);
    QCOMPARE(set.indexKey(1), u"1"_s);
    QCOMPARE(set.field(0, 0), u"a"_s);
    // Back at 0 means that each wait state the command began has been ended.
    QCOMPARE(m_ui->waitDepth, 0);
}

void TestEditing::editSelectedOkWithoutChangeStillRecords()
{
    addRecords(*m_doc, {u"a"_s, u"b"_s});
    // A copy taken before the command. The data must stay equal to it while the modified flag and
    // the undo point are still set: OK alone counts as an edit.
    const CRecordTable before = m_doc->finalSet();
    m_ui->onDialog([](DialogRequest&) { return true; });
    QVERIFY(OnEditSelected(*m_doc, 0));
    QVERIFY(m_doc->IsModified());
    QVERIFY(m_doc->isUndoAvailable());
    QCOMPARE(m_doc->undoPrompt(), u"Отменить изменение данных изображения?"_s);
    QVERIFY(m_doc->finalSet() == before);
    QVERIFY(!m_ui->redraws.isEmpty());
}

void TestEditing::editSelectedCancelChangesNothing()
{
    addRecords(*m_doc, {u"a"_s});
    m_ui->onDialog([](DialogRequest& r) {
        // The change goes into the request only, so returning false is enough to discard it.
        static_cast<EditSelRequest&>(r).fields[0] = u"x"_s;
        return false;
    });
    QVERIFY(!OnEditSelected(*m_doc, 0));
    QCOMPARE(m_doc->finalSet().field(0, 0), u"a"_s);
    // addRecords() leaves the document unmodified, so a flag set here would come from the
    // cancelled command.
    QVERIFY(!m_doc->IsModified());
    QVERIFY(!m_doc->isUndoAvailable());
}

void TestEditing::editSelectedBadIndex()
{
    addRecords(*m_doc, {u"a"_s});
    // With one record only index 0 is valid; 1 is the first index past the end.
    QVERIFY_THROWS_EXCEPTION(InvalidArgument, OnEditSelected(*m_doc, 1));
    QVERIFY_THROWS_EXCEPTION(InvalidArgument, OnEditSelected(*m_doc, -1));
    QVERIFY(m_ui->dialogNames.isEmpty());
    QVERIFY(!m_doc->IsModified());
}

void TestEditing::editSelectedUnderFilterSurvivesRemovingIt()
{
    addRecords(*m_doc, {u"a"_s, u"b"_s, u"c"_s});
    // Only record 2 is shown, so row 0 of the filtered set is "c". The edit must reach position 2
    // of the full set, or removing the filter would bring the old data back.
    filterTo(*m_doc, {2});
    m_ui->onDialog([](DialogRequest& r) {
        static_cast<EditSelRequest&>(r).fields[3] = u"edited"_s;
        return true;
    });
    QVERIFY(OnEditSelected(*m_doc, 0));
    QCOMPARE(m_doc->fullSet().field(3, 2), u"edited"_s);
    QVERIFY(OnRemoveFilter(*m_doc));
    QCOMPARE(m_doc->finalSet().recordCount(), 3);
    QCOMPARE(m_doc->finalSet().field(3, 2), u"edited"_s);
    QCOMPARE(m_doc->finalSet().field(3, 0), QString());
}

void TestEditing::editAllWritesEveryRecord()
{
    addRecords(*m_doc, {u"a"_s, u"b"_s, u"c"_s});
    m_ui->onDialog([](DialogRequest& r) {
        auto& request = dynamic_cast<EditAllRequest&>(r);
        if (request.records.recordCount() != 3 || request.fieldNames.size() != kFieldCount)
            return false;
        // The copy handed to the dialog has blank index keys. The document's own keys must survive
        // the write-back, which the key column check further down confirms.
        for (qsizetype i = 0; i < 3; ++i)
            if (!request.records.indexKey(i).isEmpty())
                return false;
        request.records.setField(0, 0, u"A"_s);
        request.records.setField(10, 2, u"note"_s);
        return true;
    });
    QVERIFY(OnEditAll(*m_doc));
    const CRecordTable& set = m_doc->finalSet();
    QCOMPARE(column(set, 0), (QStringList{u"A"_s, u"b"_s, u"c"_s}));
    QCOMPARE(set.field(10, 2), u"note"_s);
    QCOMPARE(column(set, kIndexKeyColumn), (QStringList{u"0"_s, u"1"_s, u"2"_s}));
    QCOMPARE(m_doc->undoPrompt(), u"Отменить изменение данных изображений?"_s);
    // The undo snapshot holds the state before the edit, so the first name is still "a" and not
    // "A".
    QCOMPARE(m_doc->undoSnapshotA().field(0, 0), u"a"_s);
    QVERIFY(m_doc->IsModified());
    QCOMPARE(m_ui->waitDepth, 0);

    // OK without a change still records and marks.
    m_doc = m_program->newDocument(*m_ui);
    // A new document is used because the first one is already modified and undoable, which would
    // hide a missing mark.
    addRecords(*m_doc, {u"a"_s});
    m_ui->onDialog([](DialogRequest&) { return true; });
    QVERIFY(OnEditAll(*m_doc));
    QVERIFY(m_doc->IsModified());
    QVERIFY(m_doc->isUndoAvailable());
}

void TestEditing::editAllUnderFilterWritesIntoFullSet()
{
    addRecords(*m_doc, {u"a"_s, u"b"_s, u"c"_s, u"d"_s});
    // Shows record 3 first and then record 1. Row 0 of the dialog therefore belongs to "d" and row
    // 1 to "b", and writing back by row number would change the wrong records.
    filterTo(*m_doc, {3, 1});
    m_ui->onDialog([](DialogRequest& r) {
        auto& request = static_cast<EditAllRequest&>(r);
        request.records.setField(5, 0, u"d5"_s);
        request.records.setField(5, 1, u"b5"_s);
        return true;
    });
    QVERIFY(OnEditAll(*m_doc));
    QCOMPARE(column(m_doc->finalSet(), kIndexKeyColumn), (QStringList{u"3"_s, u"1"_s}));
    QVERIFY(OnRemoveFilter(*m_doc));
    // After the filter is gone, only positions 1 and 3 carry the new text, each with its own
    // value.
    QCOMPARE(column(m_doc->finalSet(), 5), (QStringList{QString(), u"b5"_s, QString(), u"d5"_s}));
}

void TestEditing::editAllCancel()
{
    addRecords(*m_doc, {u"a"_s});
    m_ui->onDialog([](DialogRequest& r) {
        static_cast<EditAllRequest&>(r).records.setField(0, 0, u"x"_s);
        return false;
    });
    QVERIFY(!OnEditAll(*m_doc));
    QCOMPARE(m_doc->finalSet().field(0, 0), u"a"_s);
    QVERIFY(!m_doc->IsModified());
    QVERIFY(!m_doc->isUndoAvailable());
}

void TestEditing::viewAndFieldSettings()
{
    addRecords(*m_doc, {u"a"_s});
    m_doc->settings().set(selName(2), u"Автор"_s);
    m_ui->onDialog([](DialogRequest& r) {
        auto& request = dynamic_cast<ViewSettingsRequest&>(r);
        if (request.view[0] != 160 || request.fieldNames.value(2) != u"Автор"_s ||
            request.viewField[0] != 1)
            return false;
        request.view[0] = 200;
        request.view[9] = 1;
        request.viewField[12] = 1;
        return true;
    });
    QVERIFY(OnViewSettings(*m_doc));
    QCOMPARE(m_doc->settings().get(IntSetting::giView1), 200);
    QCOMPARE(m_doc->settings().get(IntSetting::giView10), 1);
    QCOMPARE(m_doc->settings().get(viewField(12)), 1);
    QVERIFY(m_doc->IsModified());
    QVERIFY2(!m_doc->isUndoAvailable(), "settings record no undo point");
    QCOMPARE(m_ui->redraws, QList<Redraw>{Redraw::AllViews});

    m_ui->clearRecords();
    m_ui->onDialog([](DialogRequest& r) {
        auto& request = dynamic_cast<FieldSettingsRequest&>(r);
        if (request.names[2] != u"Автор"_s)
            return false;
        if (request.xmp[1] != XmpProperty::Description)
            return false; // the program's stored mapping, built in here
        request.names[4] = QString();
        request.showName[4] = 1;
        request.xmp[4] = XmpProperty::Country;
        return true;
    });
    const SetSettings settingsBefore = m_doc->settings();
    QVERIFY(OnFieldSettings(*m_doc));
    QCOMPARE(m_doc->settings().fieldName(4), QString());
    QVERIFY(m_doc->settings().showFieldName(4));
    // The mapping goes to the program's settings, never into the set's.
    QCOMPARE(XmpFieldMapping::load(m_program->store).property(4), XmpProperty::Country);
    SetSettings expected = settingsBefore;
    expected.set(selName(4), QString());
    expected.set(selView(4), 1);
    QVERIFY(m_doc->settings() == expected);
    QCOMPARE(m_ui->redraws, QList<Redraw>{Redraw::AllViews});

    // Cancel leaves everything as it was.
    const SetSettings before = m_doc->settings();
    m_doc->SetModifiedFlag(false);
    m_ui->clearRecords();
    m_ui->onDialog([](DialogRequest& r) {
        static_cast<ViewSettingsRequest&>(r).view[0] = 10;
        return false;
    });
    QVERIFY(!OnViewSettings(*m_doc));
    QVERIFY(m_doc->settings() == before);
    QVERIFY(!m_doc->IsModified());
    QVERIFY(m_ui->redraws.isEmpty());
}

// In relative mode (1) the prefix is trimmed and then gets a backslash unless it is empty or
// already ends in a separator: "  Pics " becomes "Pics\", "pics/" stays, and blanks alone become
// empty instead of a lone backslash. In absolute mode (0) the prefix keeps its blanks.
void TestEditing::additionalSettingsStore_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("storedPrefix");
    QTest::addColumn<QString>("storedExtension");
    QTest::newRow("relative trims, adds a backslash")
        << 1 << u"  Pics "_s << u" .raw "_s << u"Pics\\"_s << u".raw"_s;
    QTest::newRow("relative empty stays empty") << 1 << u"   "_s << u""_s << QString() << QString();
    QTest::newRow("relative keeps its backslash")
        << 1 << u"Images\\"_s << u".RLE"_s << u"Images\\"_s << u".RLE"_s;
    QTest::newRow("relative ending in a slash")
        << 1 << u"pics/"_s << u".x"_s << u"pics/"_s << u".x"_s;
    QTest::newRow("absolute as typed")
        << 0 << u"  Pics "_s << u"abcdef"_s << u"  Pics "_s << u"abcdef"_s;
}

void TestEditing::additionalSettingsStore()
{
    QFETCH(int, mode);
    QFETCH(QString, prefix);
    QFETCH(QString, extension);
    QFETCH(QString, storedPrefix);
    QFETCH(QString, storedExtension);
    m_ui->onDialog([&](DialogRequest& r) {
        auto& request = dynamic_cast<AdditionalSettingsRequest&>(r);
        // These are the values a new document starts with, so this row-independent check also pins
        // the defaults.
        if (request.prefix != u"Images\\"_s || request.extension != u".RLE"_s ||
            request.currentDirectory != QDir::currentPath())
            return false;
        request.pathMode = mode;
        request.prefix = prefix;
        request.extension = extension;
        return true;
    });
    QVERIFY(OnAdditionalSettings(*m_doc));
    QCOMPARE(m_doc->settings().get(IntSetting::giDop1), mode);
    // The numbering is easy to mix up: gsDop2 holds the prefix and gsDop1 the extension.
    QCOMPARE(m_doc->settings().get(StrSetting::gsDop2), storedPrefix);
    QCOMPARE(m_doc->settings().get(StrSetting::gsDop1), storedExtension);
    QVERIFY(m_doc->IsModified());
    QVERIFY(!m_doc->isUndoAvailable());
    QCOMPARE(m_ui->redraws, QList<Redraw>{Redraw::AllViews});
}

void TestEditing::additionalSettingsCancelAfterDirectoryChange()
{
    const QString start = QDir::currentPath();
    QTemporaryDir chosen;
    m_ui->onDialog([&](DialogRequest&) {
        QDir::setCurrent(chosen.path()); // what " задать..." does
        return false;
    });
    QVERIFY(!OnAdditionalSettings(*m_doc));
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(start);
    QVERIFY(!m_doc->IsModified());
    QCOMPARE(m_doc->settings().get(StrSetting::gsDop2), u"Images\\"_s);
    // Cancel stored nothing, but the directory change cannot be cancelled with it, so the views
    // are still redrawn.
    QCOMPARE(m_ui->redraws, QList<Redraw>{Redraw::AllViews});

    // Without a change of directory, Cancel repaints nothing.
    m_ui->clearRecords();
    m_ui->onDialog([](DialogRequest&) { return false; });
    QVERIFY(!OnAdditionalSettings(*m_doc));
    QVERIFY(m_ui->redraws.isEmpty());
}

void TestEditing::additionalSettingsThumbnailsAheadInTheRegistry()
{
    ProfileStore& store = m_doc->context().store;
    // Starts at a value the setting does not use, so a callback that never ran is noticed.
    int offered = -1;
    auto answer = [&](int value, bool ok) {
        // This callback runs after answer() has returned, so value and ok are captured by copy;
        // only offered, which lives as long as the test, is captured by reference.
        m_ui->onDialog([&offered, value, ok](DialogRequest& r) {
            auto& request = dynamic_cast<AdditionalSettingsRequest&>(r);
            offered = request.thumbnailsAhead;
            request.thumbnailsAhead = value;
            return ok;
        });
    };
    answer(0, false); // Cancel keeps what the registry says
    QVERIFY(!OnAdditionalSettings(*m_doc));
    QCOMPARE(offered, 1); // on unless switched off
    // The fallback -1 comes back, so Cancel did not even write the default of 1 that the dialog
    // offered.
    QCOMPARE(store.readInt(u"giDop2"_s, -1), -1);
    answer(0, true);
    QVERIFY(OnAdditionalSettings(*m_doc));
    QCOMPARE(store.readInt(u"giDop2"_s, -1), 0);
    answer(1, true);
    QVERIFY(OnAdditionalSettings(*m_doc));
    // The 0 stored by the previous OK is what the next dialog shows, so the value makes the full
    // round through the registry.
    QCOMPARE(offered, 0);
    QCOMPARE(store.readInt(u"giDop2"_s, -1), 1);
}

void TestEditing::modernFormatsInTheRegistryOnly()
{
    ProfileStore& store = m_doc->context().store;
    const QString path = m_program->path(u"set.lmx"_s);
    auto savedBytes = [&] {
        // Removes the earlier result first, so a save that writes nothing cannot pass by leaving
        // old bytes behind.
        QFile::remove(path);
        if (!m_doc->OnSaveDocument(path))
            return QByteArray();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    int offered = -1;
    auto answer = [&](int value) {
        m_ui->onDialog([&offered, value](DialogRequest& r) {
            auto& request = dynamic_cast<AdditionalSettingsRequest&>(r);
            offered = request.modernFormats;
            request.modernFormats = value;
            return true;
        });
        return OnAdditionalSettings(*m_doc);
    };
    QVERIFY(answer(0));
    QCOMPARE(offered, 0); // off unless switched on
    QCOMPARE(store.readInt(u"giDop3"_s, -1), 0);
    const QByteArray off = savedBytes();
    // savedBytes() returns an empty array on failure. Without this check two failed saves would
    // compare as equal.
    QVERIFY(!off.isEmpty());
    QVERIFY(answer(1));
    QCOMPARE(store.readInt(u"giDop3"_s, -1), 1);
    // Switching the setting on must not alter a single byte of the saved document, as it is kept
    // only in the store.
    QCOMPARE(savedBytes(), off);
    QVERIFY(answer(0));
    QCOMPARE(offered, 1);
    QCOMPARE(store.readInt(u"giDop3"_s, -1), 0);
}

void TestEditing::commandsAreHandled()
{
    // Each command of the document's table opens its own dialog.
    const QList<QPair<int, QString>> commands = {
        {cmd::ViewSettings, ViewSettingsRequest::name()},
        {cmd::FieldSettings, FieldSettingsRequest::name()},
        {cmd::AdditionalSettings, AdditionalSettingsRequest::name()}};
    for (const auto& [command, dialog] : commands) {
        // Clears the dialog names of the previous round, so the list below can hold just the one
        // opened by this command.
        m_ui->clearRecords();
        // Cancel is enough, since only the choice of dialog is tested.
        m_ui->onDialog([](DialogRequest&) { return false; });
        const std::optional<BoundCommand> bound =
            bindCommand(settingsDialogCommands(), *m_doc, command);
        QVERIFY(bound && bound->enabled);
        bound->run();
        QCOMPARE(m_ui->dialogNames, QStringList{dialog});
    }
    // The editing commands are not part of this table, so binding one must give an empty result.
    QVERIFY(!bindCommand(settingsDialogCommands(), *m_doc, cmd::EditAll));
}

// Field 13 of a picture whose name is not UTF-8 is edited decoded; left as shown it keeps its
// bytes, typed anew it is the text typed. The preview still reads the file itself.
void TestEditing::fileNamesNotInUtf8AreEditedAsShown()
{
    const QString raw = fileNameFromBytes("/pics/\xce\xf2\xef\xf3\xf1\xea.bmp");
    addRecords(*m_doc, {u"a"_s, u"b"_s});
    setFinalField(*m_doc, FieldImageFile, 0, raw);
    setFinalField(*m_doc, FieldImageFile, 1, raw);
    QString previewed;
    m_ui->onDialog([&](DialogRequest& r) {
        auto& request = dynamic_cast<EditSelRequest&>(r);
        if (request.fields[FieldImageFile] != u"/pics/Отпуск.bmp"_s)
            return false;
        previewed = request.previewPath();
        return true;
    });
    QVERIFY(OnEditSelected(*m_doc, 0));
    QCOMPARE(previewed, raw);
    QCOMPARE(m_doc->finalSet().field(FieldImageFile, 0), raw);

    m_ui->onDialog([&](DialogRequest& r) {
        auto& request = dynamic_cast<EditAllRequest&>(r);
        QStringList& files = request.records.column(FieldImageFile);
        if (files != QStringList(2, u"/pics/Отпуск.bmp"_s))
            return false;
        previewed = request.previewPath(1, files.at(1));
        files[1] = u"/pics/Отпуск.bmp "_s;
        return true;
    });
    QVERIFY(OnEditAll(*m_doc));
    QCOMPARE(previewed, raw);
    QCOMPARE(m_doc->finalSet().field(FieldImageFile, 0), raw);
    QCOMPARE(m_doc->finalSet().field(FieldImageFile, 1), u"/pics/Отпуск.bmp "_s);
}

// Starts only a QCoreApplication, which suffices because the scripted user interface needs no
// widgets or display.
QTEST_GUILESS_MAIN(TestEditing)
#include "tst_document_editing.moc"
