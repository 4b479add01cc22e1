#include "AppFixture.h"

#include "app/CChildFrame.h"
#include "app/DirectoryBar.h"
#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "support/DocumentFixture.h"
#include "support/WindowsLeft.h"
#include "views/CSetView.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>

using namespace lmx;
using namespace lmx::test;
using namespace Qt::StringLiterals;

namespace {

// One line per visible entry: "-" for a separator, "> title" for a submenu, else the text with
// "|key" when the item has a shortcut.
QStringList describe(const QMenu* menu)
{
    QStringList lines;
    // Hidden items are skipped, so the result is what a user would see.
    for (QAction* action : menu->actions()) {
        if (!action->isVisible())
            continue;
        if (action->isSeparator())
            lines.append(u"-"_s);
        else if (action->menu())
            lines.append(u"> "_s + action->menu()->title());
        else if (action->shortcut().isEmpty())
            lines.append(action->text());
        else
            lines.append(action->text() + u'|' +
                         action->shortcut().toString(QKeySequence::PortableText));
    }
    return lines;
}

// Follows a path of titles such as "Правка/Итоговый набор" down the submenus, one level for each
// part. Titles must match exactly. Returns null as soon as one part isn't found.
QMenu* findMenu(const QList<QMenu*>& top, const QString& path)
{
    const QStringList parts = path.split(u'/');
    QMenu* menu = nullptr;
    QList<QMenu*> level = top;
    for (const QString& part : parts) {
        // Reset for each part, otherwise a part that isn't found would leave the menu of the level
        // above as the result.
        menu = nullptr;
        for (QMenu* m : level) {
            if (m->title() == part)
                menu = m;
        }
        if (!menu)
            return nullptr;
        // The next part is looked up only among the submenus of the menu just found.
        level.clear();
        for (QAction* a : menu->actions()) {
            if (a->menu())
                level.append(a->menu());
        }
    }
    return menu;
}

QStringList titles(const QList<QMenu*>& menus)
{
    QStringList t;
    for (QMenu* m : menus)
        t.append(m->title());
    return t;
}

// Gives a menu or toolbar as numbers, with 0 for a separator, so that tests can compare it with
// the command constants whatever the texts are.
QList<int> commandIds(const QList<QAction*>& actions)
{
    QList<int> ids;
    for (QAction* a : actions) {
        if (!a->isVisible())
            continue;
        // The command id travels in the action's data. An action without a number there would also
        // read as 0.
        ids.append(a->isSeparator() ? 0 : a->data().toInt());
    }
    return ids;
}

} // namespace

class TestMenus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }
    void setWindowMenuTopLevel()
    {
        AppFixture f;
        QVERIFY(f.start());
        // The order counts too, as the lists are compared position by position.
        QCOMPARE(titles(f.frame().currentMenus()),
                 (QStringList{u"Набор"_s, u"Правка"_s, u"Вид"_s, u"Настроить"_s, u"Сервис"_s,
                              u"Окно"_s, u"Справка"_s}));
        // Makes sure the menu bar really shows these menus, no more and no fewer.
        QCOMPARE(titles(f.frame().currentMenus()).size(), f.frame().menuBar()->actions().size());
    }

    void setWindowMenuItems_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("expected");
        auto s = [](const char* text) { return QString::fromUtf8(text); };
        QTest::newRow("Набор") << s("Набор")
                               << QStringList{s("Новый|Ctrl+N"),
                                              s("Открыть...|Ctrl+O"),
                                              s("Закрыть"),
                                              s("Сохранить|Ctrl+S"),
                                              s("Сохранить как..."),
                                              s("-"),
                                              s("Импортировать изображение..."),
                                              s("-"),
                                              s("Печать...|Ctrl+P"),
                                              s("Предварительный просмотр"),
                                              s("Настройка печати..."),
                                              s("-"),
                                              s("Создать веб-галерею..."),
                                              s("Отправить..."),
                                              s("-"),
                                              s("Последние файлы"),
                                              s("-"),
                                              s("Выход|Alt+X")};
        QTest::newRow("Правка") << s("Правка")
                                << QStringList{s("Отменить последнее действие|Ctrl+Z"),
                                               s("-"),
                                               s("> Режим ручной сортировки"),
                                               s("-"),
                                               s("> Предварительный набор"),
                                               s("> Итоговый набор")};
        QTest::newRow("manual sort")
            << s("Правка/Режим ручной сортировки") << QStringList{s("Включить"), s("Выключить")};
        QTest::newRow("preliminary set")
            << s("Правка/Предварительный набор")
            << QStringList{s("Переформировать из директории..."),
                           s("-"),
                           s("Добавить выделенное в итоговый набор\tIns"),
                           s("Добавить все в итоговый набор"),
                           s("-"),
                           s("Открыть внешней программой\tSpace"),
                           s("Переименовать файл..."),
                           s("-"),
                           s("Очистить"),
                           s("-"),
                           s("Информация о наборе...")};
        QTest::newRow("final set") << s("Правка/Итоговый набор")
                                   << QStringList{s("Изменить выделенное...\tEnter"),
                                                  s("Изменить все..."),
                                                  s("-"),
                                                  s("Копировать данные из одного поля в другое..."),
                                                  s("Удалить данные из поля..."),
                                                  s("Заполнить поле у всех изображений..."),
                                                  s("Заполнить поле из метаданных..."),
                                                  s("-"),
                                                  s("Сортировать..."),
                                                  s("-"),
                                                  s("Установить фильтр..."),
                                                  s("Снять фильтр"),
                                                  s("-"),
                                                  s("Копировать данные изображений в буффер"),
                                                  s("Вставить из буффера"),
                                                  s("-"),
                                                  s("Открыть внешней программой\tSpace"),
                                                  s("Переименовать файл..."),
                                                  s("Копировать файлы в директорию..."),
                                                  s("-"),
                                                  s("Удалить выделенное\tDel"),
                                                  s("Удалить все"),
                                                  s("-"),
                                                  s("Информация о наборе...")};
        QTest::newRow("Вид") << s("Вид")
                             << QStringList{s("Панель инструментов"), s("Панель выбора директории"),
                                            s("Строка состояния")};
        QTest::newRow("Настроить")
            << s("Настроить")
            << QStringList{s("Поля данных..."),
                           s("Отображение..."),
                           s("-"),
                           s("Макет печати..."),
                           s("Расширенные настройки печати..."),
                           s("-"),
                           s("Дополнительные настройки..."),
                           s("-"),
                           s("Сделать текущие настройки используемыми по умолчанию...")};
        QTest::newRow("Сервис") << s("Сервис")
                                << QStringList{s("Импортировать данные из MS Access..."),
                                               s("Экспортировать данные в MS Access..."),
                                               s("-"),
                                               s("Импортировать данные из CSV..."),
                                               s("Экспортировать данные в CSV..."),
                                               s("-"),
                                               s("Найти перемещённые изображения..."),
                                               s("Найти дубликаты..."),
                                               s("-"),
                                               s("Записать поля в XMP..."),
                                               s("Прочитать поля из XMP...")};
        QTest::newRow("Окно") << s("Окно")
                              << QStringList{s("Новое окно"), s("Каскадом"), s("Без перекрытия"),
                                             s("Выстроить свернутые")};
        QTest::newRow("Справка") << s("Справка")
                                 << QStringList{s("Содержание справки|Ctrl+F1"), s("-"),
                                                s("О программе...")};
    }
    void setWindowMenuItems()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, expected);
        AppFixture f;
        QVERIFY(f.start());
        QMenu* menu = findMenu(f.frame().currentMenus(), path);
        QVERIFY2(menu, qPrintable(path));
        QCOMPARE(describe(menu), expected);
    }

    void windowMenuListsTheWindows()
    {
        AppFixture f;
        QVERIFY(f.start());
        f.app->OnFileNew();
        QMenu* menu = f.frame().windowMenu();
        Q_EMIT menu->aboutToShow();
        const QStringList lines = describe(menu);
        QCOMPARE(lines.mid(4), (QStringList{u"-"_s, u"1 Lumarex1"_s, u"2 Lumarex2"_s}));
        // The active window is marked; the others carry no box at all.
        const QList<QAction*> actions = menu->actions();
        QAction* first = actions.value(actions.size() - 2);
        QAction* second = actions.value(actions.size() - 1);
        QVERIFY(first && second);
        QVERIFY(!first->isCheckable());
        QVERIFY(second->isCheckable() && second->isChecked());
    }

    void noSetMenu()
    {
        AppFixture f;
        QVERIFY(f.start());
        f.frame().routeCommand(cmd::Close);
        // Closing may finish only once the event loop runs, so the checks keep it running until
        // the value fits or time is up.
        QTRY_COMPARE(f.app->documents().size(), 0);
        // The menus for an empty program replace the seven of a set window.
        QTRY_COMPARE(titles(f.frame().currentMenus()),
                     (QStringList{u"Набор"_s, u"Вид"_s, u"Справка"_s}));
        // Looked up afresh through currentMenus, because the menu of the same title seen earlier
        // belonged to the set window.
        QCOMPARE(describe(findMenu(f.frame().currentMenus(), u"Набор"_s)),
                 (QStringList{u"Новый|Ctrl+N"_s, u"Открыть...|Ctrl+O"_s, u"Закрыть"_s, u"-"_s,
                              u"Настройка печати..."_s, u"-"_s, u"Последние файлы"_s, u"-"_s,
                              u"Выход|Alt+X"_s}));
        // Without a set the set's commands are off, the program's stay on.
        f.frame().updateCommandStates();
        // A sample from several menus, each of which needs an open set to act on.
        for (int id : {cmd::Close, cmd::Save, cmd::Undo, cmd::ImportImage, cmd::AddAll,
                       cmd::EditAll, cmd::Print})
            QVERIFY2(!f.frame().action(id)->isEnabled(), qPrintable(QString::number(id)));
        // Creating, opening, leaving, help and the toolbar toggle work without a set.
        for (int id : {cmd::New, cmd::Open, cmd::Exit, cmd::HelpIndex, cmd::ViewToolbar})
            QVERIFY2(f.frame().action(id)->isEnabled(), qPrintable(QString::number(id)));
    }

    void contextPopups()
    {
        AppFixture f;
        QVERIFY(f.start());
        using namespace lmx::cmd;
        // The left pane's popup has the same order as the submenu "Предварительный набор" of the
        // set window, here written as ids.
        QCOMPARE(
            commandIds(f.frame().leftPaneMenu()->actions()),
            (QList<int>{ReformFromDirectory, 0, AddSelected, AddAll, 0, OpenPreliminaryExternally,
                        RenamePreliminaryFile, 0, ClearPreliminary, 0, PreliminaryInfo}));
        // With 24 entries including separators, the list compares in full: one missing 0 shifts
        // the rest and fails.
        QCOMPARE(commandIds(f.frame().rightPaneMenu()->actions()), (QList<int>{EditSelected,
                                                                               EditAll,
                                                                               0,
                                                                               CopyFieldData,
                                                                               DeleteFieldData,
                                                                               FillField,
                                                                               FillFromMetadata,
                                                                               0,
                                                                               Sort,
                                                                               0,
                                                                               SetFilter,
                                                                               RemoveFilter,
                                                                               0,
                                                                               CopyToBuffer,
                                                                               PasteFromBuffer,
                                                                               0,
                                                                               OpenFinalExternally,
                                                                               RenameFinalFile,
                                                                               CopyFilesToDirectory,
                                                                               0,
                                                                               DeleteSelected,
                                                                               DeleteAll,
                                                                               0,
                                                                               FinalInfo}));
    }

    void toolbar()
    {
        AppFixture f;
        QVERIFY(f.start());
        using namespace lmx::cmd;
        // Zeros are the separators between the groups of buttons.
        QCOMPARE(commandIds(f.frame().toolBar()->actions()),
                 (QList<int>{New, Open, Save, 0, ImportImage, 0, Undo, 0, ReformFromDirectory,
                             AddAll, 0, EditAll, Print, PrintPreview, 0, HelpIndex}));
        for (QAction* a : f.frame().toolBar()->actions()) {
            if (!a->isSeparator())
                QVERIFY2(!a->icon().pixmap(16, 16).isNull(), qPrintable(a->text()));
        }
        // The band is at most 302 pixels wide and keeps at least its first button.
        QToolBar* bar = f.frame().toolBar();
        QVERIFY(bar->width() <= 302);
        // The size hint of the first button is what it needs to be drawn whole, so a narrow window
        // can't squeeze it out.
        QVERIFY(bar->minimumWidth() >=
                bar->widgetForAction(bar->actions().first())->sizeHint().width());
        // Strictly below the upper limit, so that the band can still shrink.
        QVERIFY(bar->minimumWidth() < 302);
    }

    // The prompt goes to the status bar, the tooltip to the button. Row names are the command
    // numbers, so that a failure can be traced to its command.
    void promptsAndTooltips_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("57600") << cmd::New << u"Create a new document"_s << u"New"_s;
        QTest::newRow("57612") << cmd::SendMail
                               << u"Send the active document through electronic mail "
                                  "(without images)"_s
                               << u"Send Mail"_s;
        QTest::newRow("181") << cmd::ImportImage << u"Import an image to the final set"_s
                             << u"Import an image"_s;
        QTest::newRow("133") << cmd::ReformFromDirectory
                             << u"Reform the preliminary set from a directory"_s
                             << u"Reform from a directory"_s;
        // Prompt and tooltip may be the same text, as here.
        QTest::newRow("157") << cmd::OpenPreliminaryExternally
                             << u"Open the selected image with a external program"_s
                             << u"Open the selected image with a external program"_s;
        QTest::newRow("143") << cmd::EditAll << u"Change the data of all images"_s << u"Edit all"_s;
        QTest::newRow("178") << cmd::RemoveFilter << u"Undo filter"_s << u"Undo filter"_s;
        QTest::newRow("174") << cmd::ToggleDirectoryBar
                             << u"Show or hide the choice of a directory bar"_s
                             << u"Toggle Choice of a directory bar"_s;
        // Without a tooltip of its own a button shows the item's text.
        QTest::newRow("148 has a prompt only")
            << cmd::FieldSettings << u"Change the data settings"_s << u"Поля данных"_s;
        // An empty prompt is a valid result: the item shows nothing in the status bar, but still
        // has a tooltip from its text.
        QTest::newRow("32789 has neither")
            << cmd::FillField << QString() << u"Заполнить поле у всех изображений"_s;
        QTest::newRow("32853")
            << cmd::FillFromMetadata
            << u"Fill a field with the date, camera, exposure, place or keywords "
               "the pictures carry"_s
            << u"Fill a field from the pictures' metadata"_s;
        QTest::newRow("57651") << cmd::WindowTile << u"Arrange windows as non-overlapping tiles"_s
                               << u"Tile Windows"_s;
        QTest::newRow("57667") << cmd::HelpIndex << u"List Help topics"_s << u"Help Topics"_s;
    }
    void promptsAndTooltips()
    {
        QFETCH(int, id);
        QFETCH(QString, prompt);
        QFETCH(QString, tooltip);
        AppFixture f;
        QVERIFY(f.start());
        QAction* action = f.frame().action(id);
        // An unknown id would give no action, and the lines below would go through a null pointer.
        QVERIFY(action);
        QCOMPARE(action->statusTip(), prompt);
        QCOMPARE(action->toolTip(), tooltip);
    }

    // A hovered item's prompt stands where "Ready" stands and "Ready" comes back after; the
    // set pane keeps its place. Popup menus are windows of their own and reach it too.
    void promptsShowWhileHovering()
    {
        AppFixture f;
        QVERIFY(f.start());
        CMainFrame& frame = f.frame();
        frame.resize(1000, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        auto* prompt = frame.findChild<QLabel*>(u"statusPrompt"_s);
        auto* setPane = frame.findChild<QLabel*>(u"statusPane1"_s);
        QVERIFY(prompt && setPane);
        QCOMPARE(prompt->text(), u"Ready"_s);
        const int setPaneX = setPane->x();
        QWidget* button = frame.findChild<QToolBar*>()->widgetForAction(frame.action(cmd::New));
        QVERIFY(button);
        QStatusTipEvent hover(frame.action(cmd::New)->statusTip());
        QApplication::sendEvent(button, &hover);
        QCOMPARE(prompt->text(), u"Create a new document"_s);
        QVERIFY(prompt->isVisible());
        QCOMPARE(setPane->x(), setPaneX);
        QStatusTipEvent left{QString()};
        QApplication::sendEvent(button, &left);
        QCOMPARE(prompt->text(), u"Ready"_s);
        QMenu popup;
        QStatusTipEvent inPopup(u"Undo filter"_s);
        QApplication::sendEvent(&popup, &inPopup);
        QCOMPARE(prompt->text(), u"Undo filter"_s);

        // What a command did stands there too, until the next prompt.
        CLumarexDoc& doc = *f.app->documents().first();
        std::array<QString, kFieldCount> fields;
        fields[FieldName] = u"a.jpg"_s;
        appendToFinalSet(doc, fields);
        frame.activeChildFrame()->finalPane()->setFocus();
        frame.routeCommand(cmd::CopyToBuffer);
        QCOMPARE(prompt->text(), u"Скопировано в буфер — записей: 1"_s);
        QApplication::sendEvent(button, &left);
        QCOMPARE(prompt->text(), u"Ready"_s);
        frame.hide();
    }

    void acceleratorsWithoutMenuItems()
    {
        AppFixture f;
        QVERIFY(f.start());
        // Returns all shortcuts of an action, not just the first, so that a second key is checked
        // as well.
        const auto keys = [&](int id) { return f.frame().action(id)->shortcuts(); };
        QCOMPARE(keys(cmd::Help), QList<QKeySequence>{QKeySequence(Qt::Key_F1)});
        QCOMPARE(keys(cmd::ContextHelp), QList<QKeySequence>{QKeySequence(Qt::SHIFT | Qt::Key_F1)});
        QCOMPARE(keys(cmd::NextPane), QList<QKeySequence>{QKeySequence(Qt::Key_F6)});
        QCOMPARE(keys(cmd::PrevPane), QList<QKeySequence>{QKeySequence(Qt::SHIFT | Qt::Key_F6)});
        // Two keys for one command. The order is part of the comparison, and the first is the one
        // shown in a menu.
        QCOMPARE(keys(cmd::EditCopy),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_C),
                                      QKeySequence(Qt::CTRL | Qt::Key_Insert)}));
        QCOMPARE(keys(cmd::EditPaste),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_V),
                                      QKeySequence(Qt::SHIFT | Qt::Key_Insert)}));
        // Nothing handles the clipboard keys: they stay off and leave the keys to the widgets.
        for (int id : {cmd::EditCopy, cmd::EditCut, cmd::EditPaste})
            QVERIFY(!f.frame().action(id)->isEnabled());
        // The pane keys shown in menu texts are no shortcuts.
        QVERIFY(f.frame().action(cmd::AddSelected)->shortcuts().isEmpty());
        QVERIFY(f.frame().action(cmd::DeleteSelected)->shortcuts().isEmpty());
    }

    void commandStates_data()
    {
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<bool>("manualSort");
        QTest::addColumn<bool>("undo");
        QTest::addColumn<bool>("records");
        QTest::addColumn<QList<int>>("enabled");
        QTest::addColumn<QList<int>>("disabled");
        using namespace lmx::cmd;
        QTest::newRow("new set") << false << false << false << false
                                 << QList<int>{ImportImage, ImportAccess, ImportCsv, ManualSortOn}
                                 << QList<int>{Undo, ManualSortOff, ExportAccess, ExportCsv,
                                               FindMovedImages};
        // Moved pictures are looked for among the shown records, as the other commands of
        // the final set work on them.
        QTest::newRow("filtered with records")
            << true << false << false << true
            << QList<int>{ExportAccess, ExportCsv, FindMovedImages, ManualSortOn}
            << QList<int>{ImportImage, ImportAccess, ImportCsv};
        QTest::newRow("manual sort on, undo available")
            << false << true << true << true << QList<int>{ManualSortOff, Undo, ExportAccess}
            << QList<int>{ManualSortOn};
    }
    void commandStates()
    {
        QFETCH(bool, filtered);
        QFETCH(bool, manualSort);
        QFETCH(bool, undo);
        QFETCH(bool, records);
        QFETCH(QList<int>, enabled);
        QFETCH(QList<int>, disabled);
        AppFixture f;
        QVERIFY(f.start());
        CLumarexDoc& doc = *f.app->documents().first();
        if (records) {
            std::array<QString, kFieldCount> fields;
            fields[0] = u"a.jpg"_s;
            appendToFinalSet(doc, fields);
        }
        if (filtered)
            filterToAll(doc);
        if (manualSort)
            doc.OnManualSortOn();
        if (undo)
            doc.RecordUndoPoint(u"правку"_s);
        // The states a menu shows are computed when it opens.
        QMenu* edit = findMenu(f.frame().currentMenus(), u"Правка"_s);
        Q_EMIT edit->aboutToShow();
        for (int id : enabled)
            QVERIFY2(f.frame().action(id)->isEnabled(), qPrintable(QString::number(id)));
        for (int id : disabled)
            QVERIFY2(!f.frame().action(id)->isEnabled(), qPrintable(QString::number(id)));
    }

    // The command must change the bar and its check mark together, in both directions.
    void directoryBarToggleChecksItsItem()
    {
        AppFixture f;
        QVERIFY(f.start());
        QAction* toggle = f.frame().action(cmd::ToggleDirectoryBar);
        // The bar is on at the start, so the first command hides it.
        QVERIFY(toggle->isChecked());
        f.frame().routeCommand(cmd::ToggleDirectoryBar);
        // isHidden tells only whether the bar itself was hidden. isVisible would also be false as
        // long as the frame is not on screen.
        QVERIFY(f.frame().directoryToolBar()->isHidden());
        QVERIFY(!toggle->isChecked());
        f.frame().routeCommand(cmd::ToggleDirectoryBar);
        QVERIFY(!f.frame().directoryToolBar()->isHidden());
        QVERIFY(toggle->isChecked());
    }

    // From a pane, with the keyboard alone: F10 opens the first menu, Escape goes back, Ctrl+L
    // puts the focus into the directory field with its text selected, Tab goes on to a pane.
    void keysReachTheMenusAndTheDirectoryField()
    {
        AppFixture f;
        QVERIFY(f.start());
        CMainFrame& frame = f.frame();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        auto* pane = frame.activeChildFrame()->findChild<CSetView*>();
        pane->setFocus();
        QTRY_VERIFY(pane->hasFocus());

        QTest::keyClick(pane, Qt::Key_F10);
        QAction* first = frame.menuBar()->actions().value(0);
        QTRY_COMPARE(frame.menuBar()->activeAction(), first);
        QTRY_VERIFY(first->menu()->isVisible());
        QTest::keyClick(first->menu(), Qt::Key_Escape);
        QTRY_VERIFY(!first->menu()->isVisible());
        QTest::keyClick(frame.menuBar(), Qt::Key_Escape);
        QTRY_VERIFY(pane->hasFocus());

        QComboBox* field = frame.directoryBar()->combo();
        field->setEditText(u"/home/u/Фото/"_s);
        QTest::keyClick(pane, Qt::Key_L, Qt::ControlModifier);
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(field->lineEdit()->selectedText(), u"/home/u/Фото/"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(qobject_cast<CSetView*>(QApplication::focusWidget()));
    }
};

QTEST_MAIN(TestMenus)
#include "tst_app_menus.moc"
