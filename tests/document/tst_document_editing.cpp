#include "document/AdditionalSettingsRequest.h"
#include "document/CommandIds.h"
#include "document/EditAllRequest.h"
#include "document/EditSelRequest.h"
#include "document/EditingCommands.h"
#include "document/FieldSettingsRequest.h"
#include "document/ProgramContext.h"
#include "document/ViewSettingsRequest.h"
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

private:
    std::unique_ptr<TestProgram> m_program;
    std::unique_ptr<ScriptedUserInterface> m_ui;
    std::unique_ptr<CLumarexDoc> m_doc;
};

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
    const bool changed = command == cmd::EditAll ? OnEditAll(*m_doc) : OnEditSelected(*m_doc, 0);
    QVERIFY(!changed);
    QCOMPARE(m_ui->messageTexts(), QStringList{QStringLiteral("Нет изображений для модификации.")});
    QCOMPARE(m_ui->messages.first().buttons, Buttons::Ok);
    QVERIFY(m_ui->dialogNames.isEmpty());
    QVERIFY(!m_doc->IsModified());
}

void TestEditing::editSelectedHandsOverAndWritesBack()
{
    addRecords(*m_doc, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    m_doc->settings().set(selName(4), QString());
    m_doc->settings().set(IntSetting::giDop1, 1);
    m_doc->settings().set(StrSetting::gsDop2, QStringLiteral("Pics\\"));
    m_ui->onDialog([](DialogRequest& r) {
        auto& request = dynamic_cast<EditSelRequest&>(r);
        if (request.fields[0] != QStringLiteral("b") || request.indexKey != QStringLiteral("1") ||
            request.fieldNames.value(0) != QStringLiteral("Имя") ||
            !request.fieldNames.value(4).isEmpty() || request.pathMode != 1 ||
            request.prefix != QStringLiteral("Pics\\"))
            return false;
        request.fields[0] = QStringLiteral("renamed");
        request.fields[12] = QStringLiteral("Pics\\x.jpg");
        request.indexKey = QStringLiteral("99"); // the key is not written back
        return true;
    });
    QVERIFY(OnEditSelected(*m_doc, 1));
    const CRecordTable& set = m_doc->finalSet();
    QCOMPARE(set.field(0, 1), QStringLiteral("renamed"));
    QCOMPARE(set.field(12, 1), QStringLiteral("Pics\\x.jpg"));
    QCOMPARE(set.field(1, 1), QStringLiteral("b-data"));
    QCOMPARE(set.indexKey(1), QStringLiteral("1"));
    QCOMPARE(set.field(0, 0), QStringLiteral("a"));
    QCOMPARE(m_ui->waitDepth, 0);
}

void TestEditing::editSelectedOkWithoutChangeStillRecords()
{
    addRecords(*m_doc, {QStringLiteral("a"), QStringLiteral("b")});
    const CRecordTable before = m_doc->finalSet();
    m_ui->onDialog([](DialogRequest&) { return true; });
    QVERIFY(OnEditSelected(*m_doc, 0));
    QVERIFY(m_doc->IsModified());
    QVERIFY(m_doc->isUndoAvailable());
    QCOMPARE(m_doc->undoPrompt(), QStringLiteral("Отменить изменение данных изображения?"));
    QVERIFY(m_doc->finalSet() == before);
    QVERIFY(!m_ui->redraws.isEmpty());
}

void TestEditing::editSelectedCancelChangesNothing()
{
    addRecords(*m_doc, {QStringLiteral("a")});
    m_ui->onDialog([](DialogRequest& r) {
        static_cast<EditSelRequest&>(r).fields[0] = QStringLiteral("x");
        return false;
    });
    QVERIFY(!OnEditSelected(*m_doc, 0));
    QCOMPARE(m_doc->finalSet().field(0, 0), QStringLiteral("a"));
    QVERIFY(!m_doc->IsModified());
    QVERIFY(!m_doc->isUndoAvailable());
}

void TestEditing::editSelectedBadIndex()
{
    addRecords(*m_doc, {QStringLiteral("a")});
    QVERIFY_THROWS_EXCEPTION(InvalidArgument, OnEditSelected(*m_doc, 1));
    QVERIFY_THROWS_EXCEPTION(InvalidArgument, OnEditSelected(*m_doc, -1));
    QVERIFY(m_ui->dialogNames.isEmpty());
    QVERIFY(!m_doc->IsModified());
}

void TestEditing::editSelectedUnderFilterSurvivesRemovingIt()
{
    addRecords(*m_doc, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    filterTo(*m_doc, {2});
    m_ui->onDialog([](DialogRequest& r) {
        static_cast<EditSelRequest&>(r).fields[3] = QStringLiteral("edited");
        return true;
    });
    QVERIFY(OnEditSelected(*m_doc, 0));
    QCOMPARE(m_doc->fullSet().field(3, 2), QStringLiteral("edited"));
    QVERIFY(OnRemoveFilter(*m_doc));
    QCOMPARE(m_doc->finalSet().recordCount(), 3);
    QCOMPARE(m_doc->finalSet().field(3, 2), QStringLiteral("edited"));
    QCOMPARE(m_doc->finalSet().field(3, 0), QString());
}

void TestEditing::editAllWritesEveryRecord()
{
    addRecords(*m_doc, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    m_ui->onDialog([](DialogRequest& r) {
        auto& request = dynamic_cast<EditAllRequest&>(r);
        if (request.records.recordCount() != 3 || request.fieldNames.size() != kFieldCount)
            return false;
        for (qsizetype i = 0; i < 3; ++i)
            if (!request.records.indexKey(i).isEmpty())
                return false;
        request.records.setField(0, 0, QStringLiteral("A"));
        request.records.setField(10, 2, QStringLiteral("note"));
        return true;
    });
    QVERIFY(OnEditAll(*m_doc));
    const CRecordTable& set = m_doc->finalSet();
    QCOMPARE(column(set, 0),
             (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")}));
    QCOMPARE(set.field(10, 2), QStringLiteral("note"));
    QCOMPARE(column(set, kIndexKeyColumn),
             (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(m_doc->undoPrompt(), QStringLiteral("Отменить изменение данных изображений?"));
    QCOMPARE(m_doc->undoSnapshotA().field(0, 0), QStringLiteral("a"));
    QVERIFY(m_doc->IsModified());
    QCOMPARE(m_ui->waitDepth, 0);

    // OK without a change still records and marks.
    m_doc = m_program->newDocument(*m_ui);
    addRecords(*m_doc, {QStringLiteral("a")});
    m_ui->onDialog([](DialogRequest&) { return true; });
    QVERIFY(OnEditAll(*m_doc));
    QVERIFY(m_doc->IsModified());
    QVERIFY(m_doc->isUndoAvailable());
}

void TestEditing::editAllUnderFilterWritesIntoFullSet()
{
    addRecords(*m_doc, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                        QStringLiteral("d")});
    filterTo(*m_doc, {3, 1});
    m_ui->onDialog([](DialogRequest& r) {
        auto& request = static_cast<EditAllRequest&>(r);
        request.records.setField(5, 0, QStringLiteral("d5"));
        request.records.setField(5, 1, QStringLiteral("b5"));
        return true;
    });
    QVERIFY(OnEditAll(*m_doc));
    QCOMPARE(column(m_doc->finalSet(), kIndexKeyColumn),
             (QStringList{QStringLiteral("3"), QStringLiteral("1")}));
    QVERIFY(OnRemoveFilter(*m_doc));
    QCOMPARE(column(m_doc->finalSet(), 5),
             (QStringList{QString(), QStringLiteral("b5"), QString(), QStringLiteral("d5")}));
}

void TestEditing::editAllCancel()
{
    addRecords(*m_doc, {QStringLiteral("a")});
    m_ui->onDialog([](DialogRequest& r) {
        static_cast<EditAllRequest&>(r).records.setField(0, 0, QStringLiteral("x"));
        return false;
    });
    QVERIFY(!OnEditAll(*m_doc));
    QCOMPARE(m_doc->finalSet().field(0, 0), QStringLiteral("a"));
    QVERIFY(!m_doc->IsModified());
    QVERIFY(!m_doc->isUndoAvailable());
}

void TestEditing::viewAndFieldSettings()
{
    addRecords(*m_doc, {QStringLiteral("a")});
    m_doc->settings().set(selName(2), QStringLiteral("Автор"));
    m_ui->onDialog([](DialogRequest& r) {
        auto& request = dynamic_cast<ViewSettingsRequest&>(r);
        if (request.view[0] != 160 || request.fieldNames.value(2) != QStringLiteral("Автор") ||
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
        if (request.names[2] != QStringLiteral("Автор"))
            return false;
        request.names[4] = QString();
        request.showName[4] = 1;
        return true;
    });
    QVERIFY(OnFieldSettings(*m_doc));
    QCOMPARE(m_doc->settings().fieldName(4), QString());
    QVERIFY(m_doc->settings().showFieldName(4));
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

void TestEditing::additionalSettingsStore_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("storedPrefix");
    QTest::addColumn<QString>("storedExtension");
    QTest::newRow("relative trims, adds a backslash")
        << 1 << QStringLiteral("  Pics ") << QStringLiteral(" .raw ") << QStringLiteral("Pics\\")
        << QStringLiteral(".raw");
    QTest::newRow("relative empty stays empty")
        << 1 << QStringLiteral("   ") << QStringLiteral("") << QString() << QString();
    QTest::newRow("relative keeps its backslash")
        << 1 << QStringLiteral("Images\\") << QStringLiteral(".RLE") << QStringLiteral("Images\\")
        << QStringLiteral(".RLE");
    QTest::newRow("relative ending in a slash")
        << 1 << QStringLiteral("pics/") << QStringLiteral(".x") << QStringLiteral("pics/")
        << QStringLiteral(".x");
    QTest::newRow("absolute as typed") << 0 << QStringLiteral("  Pics ") << QStringLiteral("abcdef")
                                       << QStringLiteral("  Pics ") << QStringLiteral("abcdef");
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
        if (request.prefix != QStringLiteral("Images\\") ||
            request.extension != QStringLiteral(".RLE") ||
            request.currentDirectory != QDir::currentPath())
            return false;
        request.pathMode = mode;
        request.prefix = prefix;
        request.extension = extension;
        return true;
    });
    QVERIFY(OnAdditionalSettings(*m_doc));
    QCOMPARE(m_doc->settings().get(IntSetting::giDop1), mode);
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
    QDir::setCurrent(start);
    QVERIFY(!m_doc->IsModified());
    QCOMPARE(m_doc->settings().get(StrSetting::gsDop2), QStringLiteral("Images\\"));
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
    int offered = -1;
    auto answer = [&](int value, bool ok) {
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
    QCOMPARE(store.readInt(QStringLiteral("giDop2"), -1), -1);
    answer(0, true);
    QVERIFY(OnAdditionalSettings(*m_doc));
    QCOMPARE(store.readInt(QStringLiteral("giDop2"), -1), 0);
    answer(1, true);
    QVERIFY(OnAdditionalSettings(*m_doc));
    QCOMPARE(offered, 0);
    QCOMPARE(store.readInt(QStringLiteral("giDop2"), -1), 1);
}

void TestEditing::modernFormatsInTheRegistryOnly()
{
    ProfileStore& store = m_doc->context().store;
    const QString path = m_program->path(QStringLiteral("set.lmx"));
    auto savedBytes = [&] {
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
    QCOMPARE(store.readInt(QStringLiteral("giDop3"), -1), 0);
    const QByteArray off = savedBytes();
    QVERIFY(!off.isEmpty());
    QVERIFY(answer(1));
    QCOMPARE(store.readInt(QStringLiteral("giDop3"), -1), 1);
    QCOMPARE(savedBytes(), off);
    QVERIFY(answer(0));
    QCOMPARE(offered, 1);
    QCOMPARE(store.readInt(QStringLiteral("giDop3"), -1), 0);
}

void TestEditing::commandsAreHandled()
{
    // Each command of the document's table opens its own dialog.
    const QList<QPair<int, QString>> commands = {
        {cmd::ViewSettings, ViewSettingsRequest::name()},
        {cmd::FieldSettings, FieldSettingsRequest::name()},
        {cmd::AdditionalSettings, AdditionalSettingsRequest::name()}};
    for (const auto& [command, dialog] : commands) {
        m_ui->clearRecords();
        m_ui->onDialog([](DialogRequest&) { return false; });
        const std::optional<BoundCommand> bound =
            bindCommand(settingsDialogCommands(), *m_doc, command);
        QVERIFY(bound && bound->enabled);
        bound->run();
        QCOMPARE(m_ui->dialogNames, QStringList{dialog});
    }
    QVERIFY(!bindCommand(settingsDialogCommands(), *m_doc, cmd::EditAll));
}

QTEST_GUILESS_MAIN(TestEditing)
#include "tst_document_editing.moc"
