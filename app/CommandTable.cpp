#include "app/CommandTable.h"

#include "document/CommandIds.h"

#include <QHash>

namespace lmx::commands {
namespace {

using Keys = QList<QKeySequence>;

// Turns one key press, with or without modifiers, into a sequence of a single stroke. A command
// with two alternative keys therefore gets two sequences in its list, as EditCopy does with Ctrl+C
// and Ctrl+Insert, not one sequence of two strokes.
QKeySequence key(QKeyCombination combination)
{
    return QKeySequence(combination);
}

// Splits a string-table entry "prompt\ntooltip".
CommandInfo make(int id, const QString& text, const QString& promptAndTip, Keys shortcuts = {},
                 const QString& themeIcon = {}, const QString& fallbackIcon = {})
{
    // The checkable flag stays at its default of false here; buildTable turns it on afterwards for
    // the commands that need it.
    CommandInfo info;
    info.id = id;
    info.text = text;
    // The list came in by value, so it can be moved into the entry; the parameter must not be read
    // after this line.
    info.shortcuts = std::move(shortcuts);
    // Only the first line break counts. In "Create a new document\nNew" it stands at position 21,
    // so the prompt is the 21 characters before it and the tooltip starts at 22 with "New".
    const qsizetype newline = promptAndTip.indexOf(u'\n');
    // A text without a line break is all prompt. An empty text, as FillField has, gives -1 here
    // too and leaves both parts empty.
    info.prompt = newline < 0 ? promptAndTip : promptAndTip.left(newline);
    // The test for a missing line break matters here: with -1 the call would become mid(0) and
    // copy the whole prompt into the tooltip. "Change the view settings" therefore ends up as a
    // prompt with an empty tooltip.
    info.tooltip = newline < 0 ? QString() : promptAndTip.mid(newline + 1);
    info.themeIcon = themeIcon;
    // May be set while the theme name is empty, as for AddAll, whose picture is then named by this
    // field alone.
    info.fallbackIcon = fallbackIcon;
    return info;
}

QList<CommandInfo> buildTable()
{
    using namespace lmx::cmd;
    const QString openExternally =
        QStringLiteral("Open the selected image with a external program\n"
                       "Open the selected image with a external program");
    QList<CommandInfo> t{
        make(New, QStringLiteral("Новый"), QStringLiteral("Create a new document\nNew"),
             {key(Qt::CTRL | Qt::Key_N)}, QStringLiteral("document-new"), QStringLiteral("new")),
        make(Open, QStringLiteral("Открыть..."), QStringLiteral("Open an existing document\nOpen"),
             {key(Qt::CTRL | Qt::Key_O)}, QStringLiteral("document-open"), QStringLiteral("open")),
        make(Close, QStringLiteral("Закрыть"), QStringLiteral("Close the active document\nClose")),
        make(Save, QStringLiteral("Сохранить"), QStringLiteral("Save the active document\nSave"),
             {key(Qt::CTRL | Qt::Key_S)}, QStringLiteral("document-save"), QStringLiteral("save")),
        make(SaveAs, QStringLiteral("Сохранить как..."),
             QStringLiteral("Save the active document with a new name\nSave As")),
        make(ImportImage, QStringLiteral("Импортировать изображение..."),
             QStringLiteral("Import an image to the final set\nImport an image"), {},
             QStringLiteral("insert-image"), QStringLiteral("import-image")),
        make(Print, QStringLiteral("Печать..."), QStringLiteral("Print the active document\nPrint"),
             {key(Qt::CTRL | Qt::Key_P)}, QStringLiteral("document-print"),
             QStringLiteral("print")),
        make(PrintPreview, QStringLiteral("Предварительный просмотр"),
             QStringLiteral("Display full pages\nPrint Preview"), {},
             QStringLiteral("document-print-preview"), QStringLiteral("print-preview")),
        make(PrintSetup, QStringLiteral("Настройка печати..."),
             QStringLiteral("Change the printer and printing options\nPrint Setup")),
        // No menu item: the desktop's "print" verb of a set file runs it (lumarex --print).
        make(PrintDirect, QString(),
             QStringLiteral("Print the active document using current options\nQuick Print")),
        make(SendMail, QStringLiteral("Отправить..."),
             QStringLiteral("Send the active document through electronic mail (without "
                            "images)\nSend Mail")),
        make(Exit, QStringLiteral("Выход"),
             QStringLiteral("Quit the application; prompts to save documents\nExit"),
             {key(Qt::ALT | Qt::Key_X)}),
        make(Undo, QStringLiteral("Отменить последнее действие"),
             QStringLiteral("Undo the last action\nUndo"), {key(Qt::CTRL | Qt::Key_Z)},
             QStringLiteral("edit-undo"), QStringLiteral("undo")),
        make(ManualSortOn, QStringLiteral("Включить"),
             QStringLiteral("Turn ON manual sorting\nTurn ON manual sorting")),
        make(ManualSortOff, QStringLiteral("Выключить"),
             QStringLiteral("Turn OFF manual sorting\nTurn OFF manual sorting")),
        // No theme icon says "scan a directory again": drawn for the program.
        make(ReformFromDirectory, QStringLiteral("Переформировать из директории..."),
             QStringLiteral("Reform the preliminary set from a directory\nReform from a directory"),
             {}, {}, QStringLiteral("reform")),
        make(AddSelected, QStringLiteral("Добавить выделенное в итоговый набор\tIns"),
             QStringLiteral("Add a selected image to the final set\nAdd selected")),
        make(AddAll, QStringLiteral("Добавить все в итоговый набор"),
             QStringLiteral("Add all images to the final set\nAdd all"), {}, {},
             QStringLiteral("add-all")),
        make(OpenPreliminaryExternally, QStringLiteral("Открыть внешней программой\tSpace"),
             openExternally),
        make(RenamePreliminaryFile, QStringLiteral("Переименовать файл..."),
             QStringLiteral("Rename the selected file\nRename")),
        make(ClearPreliminary, QStringLiteral("Очистить"),
             QStringLiteral("Clear the preliminary set\nClear the preliminary set")),
        make(PreliminaryInfo, QStringLiteral("Информация о наборе..."),
             QStringLiteral("Information about the preliminary set\n"
                            "Information about the preliminary set")),
        make(EditSelected, QStringLiteral("Изменить выделенное...\tEnter"),
             QStringLiteral("Change the data of the selected image\n"
                            "Change the data of the selected image")),
        // The theme's edit icon stands for one document; several records need our own.
        make(EditAll, QStringLiteral("Изменить все..."),
             QStringLiteral("Change the data of all images\nEdit all"), {}, {},
             QStringLiteral("edit-all")),
        make(CopyFieldData, QStringLiteral("Копировать данные из одного поля в другое..."),
             QStringLiteral("Copy the data from a field to another field\n"
                            "Copy the data from a field to another field")),
        make(DeleteFieldData, QStringLiteral("Удалить данные из поля..."),
             QStringLiteral("Delete the data from a field\nDelete the data from a field")),
        make(FillField, QStringLiteral("Заполнить поле у всех изображений..."), QString()),
        make(FillFromMetadata, QStringLiteral("Заполнить поле из метаданных..."),
             QStringLiteral("Fill a field with the date, camera, exposure, place or keywords "
                            "the pictures carry\nFill a field from the pictures' metadata")),
        make(Sort, QStringLiteral("Сортировать..."), QStringLiteral("Sort images\nSort images")),
        make(SetFilter, QStringLiteral("Установить фильтр..."),
             QStringLiteral("Set filter\nSet filter")),
        make(RemoveFilter, QStringLiteral("Снять фильтр"),
             QStringLiteral("Undo filter\nUndo filter")),
        make(CopyToBuffer, QStringLiteral("Копировать данные изображений в буффер"),
             QStringLiteral("Copy images to the local buffer\nCopy images to the local buffer")),
        make(PasteFromBuffer, QStringLiteral("Вставить из буффера"),
             QStringLiteral("Paste images from the buffer\nPaste images from the buffer")),
        make(OpenFinalExternally, QStringLiteral("Открыть внешней программой\tSpace"),
             openExternally),
        make(RenameFinalFile, QStringLiteral("Переименовать файл..."),
             QStringLiteral("Rename the selected file\nRename")),
        make(CopyFilesToDirectory, QStringLiteral("Копировать файлы в директорию..."),
             QStringLiteral("Copy images to a directory\nCopy images to a directory")),
        make(DeleteSelected, QStringLiteral("Удалить выделенное\tDel"),
             QStringLiteral("Delete the selected image\nDelete the selected image")),
        make(DeleteAll, QStringLiteral("Удалить все"),
             QStringLiteral("Delete all images\nDelete all images")),
        make(FinalInfo, QStringLiteral("Информация о наборе..."),
             QStringLiteral("Information about the final set\nInformation about the final set")),
        make(ViewToolbar, QStringLiteral("Панель инструментов"),
             QStringLiteral("Show or hide the toolbar\nToggle ToolBar")),
        make(ToggleDirectoryBar, QStringLiteral("Панель выбора директории"),
             QStringLiteral("Show or hide the choice of a directory bar\n"
                            "Toggle Choice of a directory bar")),
        make(ViewStatusBar, QStringLiteral("Строка состояния"),
             QStringLiteral("Show or hide the status bar\nToggle StatusBar")),
        make(FieldSettings, QStringLiteral("Поля данных..."),
             QStringLiteral("Change the data settings")),
        make(ViewSettings, QStringLiteral("Отображение..."),
             QStringLiteral("Change the view settings")),
        make(PrintLayout, QStringLiteral("Макет печати..."),
             QStringLiteral("Change the printing settings")),
        make(AdvancedPrintSettings, QStringLiteral("Расширенные настройки печати..."),
             QStringLiteral("Change the advanced printing settings")),
        make(AdditionalSettings, QStringLiteral("Дополнительные настройки..."),
             QStringLiteral("Change the additional settings")),
        make(SaveDefaults,
             QStringLiteral("Сделать текущие настройки используемыми по умолчанию..."),
             QStringLiteral("Save the current settings as default\n"
                            "Save the current settings as default")),
        make(ImportAccess, QStringLiteral("Импортировать данные из MS Access..."),
             QStringLiteral("Import the data from the Microsoft Access\n"
                            "Import the data from the Microsoft Access")),
        make(ExportAccess, QStringLiteral("Экспортировать данные в MS Access..."),
             QStringLiteral("Export the data to the Microsoft Access\n"
                            "Export the data to the Microsoft Access")),
        make(ImportCsv, QStringLiteral("Импортировать данные из CSV..."),
             QStringLiteral("Import the data from a CSV file\nImport the data from a CSV file")),
        make(ExportCsv, QStringLiteral("Экспортировать данные в CSV..."),
             QStringLiteral("Export the data to a CSV file\nExport the data to a CSV file")),
        make(FindMovedImages, QStringLiteral("Найти перемещённые изображения..."),
             QStringLiteral("Find the pictures that were moved and correct their paths\n"
                            "Find moved pictures")),
        make(FindDuplicates, QStringLiteral("Найти дубликаты..."),
             QStringLiteral("Find the same pictures in the set of the active pane\n"
                            "Find duplicates")),
        make(MakeWebGallery, QStringLiteral("Создать веб-галерею..."),
             QStringLiteral("Make a web gallery of the final set as shown\n"
                            "Make a web gallery")),
        make(WriteFieldsToXmp, QStringLiteral("Записать поля в XMP..."),
             QStringLiteral("Write the fields of the shown records into their pictures' XMP, "
                            "where other photo programs read them\nWrite fields to XMP")),
        make(ReadFieldsFromXmp, QStringLiteral("Прочитать поля из XMP..."),
             QStringLiteral("Fill the fields of the shown records from their pictures' XMP\n"
                            "Read fields from XMP")),
        make(WindowNew, QStringLiteral("Новое окно"),
             QStringLiteral("Open another window for the active document\nNew Window")),
        make(WindowCascade, QStringLiteral("Каскадом"),
             QStringLiteral("Arrange windows so they overlap\nCascade Windows")),
        make(WindowTile, QStringLiteral("Без перекрытия"),
             QStringLiteral("Arrange windows as non-overlapping tiles\nTile Windows")),
        make(WindowArrange, QStringLiteral("Выстроить свернутые"),
             QStringLiteral("Arrange icons at the bottom of the window\nArrange Icons")),
        make(HelpIndex, QStringLiteral("Содержание справки"),
             QStringLiteral("List Help topics\nHelp Topics"), {key(Qt::CTRL | Qt::Key_F1)},
             QStringLiteral("help-contents"), QStringLiteral("help")),
        make(About, QStringLiteral("О программе..."),
             QStringLiteral("Display program information, version number and copyright\nAbout")),
        // Keys of the accelerator table without a menu item.
        make(Help, QString(), QStringLiteral("Display help for current task or command\nHelp"),
             {key(QKeyCombination(Qt::Key_F1))}),
        make(ContextHelp, QString(),
             QStringLiteral("Display help for clicked on buttons, menus and windows\nHelp"),
             {key(Qt::SHIFT | Qt::Key_F1)}),
        make(NextPane, QString(), QStringLiteral("Switch to the next window pane\nNext Pane"),
             {key(QKeyCombination(Qt::Key_F6))}),
        make(PrevPane, QString(),
             QStringLiteral("Switch back to the previous window pane\nPrevious Pane"),
             {key(Qt::SHIFT | Qt::Key_F6)}),
        make(EditCopy, QString(),
             QStringLiteral("Copy the selection and put it on the Clipboard\nCopy"),
             {key(Qt::CTRL | Qt::Key_C), key(Qt::CTRL | Qt::Key_Insert)}),
        make(EditCut, QString(),
             QStringLiteral("Cut the selection and put it on the Clipboard\nCut"),
             {key(Qt::CTRL | Qt::Key_X), key(Qt::SHIFT | Qt::Key_Delete)}),
        make(EditPaste, QString(), QStringLiteral("Insert Clipboard contents\nPaste"),
             {key(Qt::CTRL | Qt::Key_V), key(Qt::SHIFT | Qt::Key_Insert)}),
    };
    for (CommandInfo& info : t) {
        if (info.id == ViewToolbar || info.id == ViewStatusBar || info.id == ToggleDirectoryBar)
            info.checkable = true;
    }
    for (int i = 0; i < kRecentFileCount; ++i)
        t.append(make(RecentFileFirst + i, QString(), QStringLiteral("Open this document")));
    return t;
}

QList<MenuNode> fileMenuOfSetWindow()
{
    using namespace lmx::cmd;
    using N = MenuNode;
    return {N::command(New),
            N::command(Open),
            N::command(Close),
            N::command(Save),
            N::command(SaveAs),
            N::separator(),
            N::command(ImportImage),
            N::separator(),
            N::command(Print),
            N::command(PrintPreview),
            N::command(PrintSetup),
            N::separator(),
            N::command(MakeWebGallery),
            N::command(SendMail),
            N::separator(),
            {N::Kind::RecentFiles, 0, {}, {}},
            N::separator(),
            N::command(Exit)};
}

// Used twice: as a submenu of the set window's menu and as the content of leftPaneMenu(). An item
// added or moved here changes both places together.
QList<MenuNode> leftPaneItems()
{
    using namespace lmx::cmd;
    using N = MenuNode;
    return {N::command(ReformFromDirectory),
            N::separator(),
            N::command(AddSelected),
            N::command(AddAll),
            N::separator(),
            N::command(OpenPreliminaryExternally),
            N::command(RenamePreliminaryFile),
            N::separator(),
            N::command(ClearPreliminary),
            N::separator(),
            N::command(PreliminaryInfo)};
}

// The counterpart of leftPaneItems() for the final set, likewise shared by the submenu and by
// rightPaneMenu(). Opening externally, renaming and set information have their own ids in each of
// the two lists, so a command number alone tells which set is meant.
QList<MenuNode> rightPaneItems()
{
    using namespace lmx::cmd;
    using N = MenuNode;
    return {N::command(EditSelected),
            N::command(EditAll),
            N::separator(),
            N::command(CopyFieldData),
            N::command(DeleteFieldData),
            N::command(FillField),
            N::command(FillFromMetadata),
            N::separator(),
            N::command(Sort),
            N::separator(),
            N::command(SetFilter),
            N::command(RemoveFilter),
            N::separator(),
            N::command(CopyToBuffer),
            N::command(PasteFromBuffer),
            N::separator(),
            N::command(OpenFinalExternally),
            N::command(RenameFinalFile),
            N::command(CopyFilesToDirectory),
            N::separator(),
            N::command(DeleteSelected),
            N::command(DeleteAll),
            N::separator(),
            N::command(FinalInfo)};
}

// Placed in both top-level menus, so the bars can be switched with or without an open set. Each
// call returns a fresh tree, which the caller stores in its own static list.
MenuNode viewMenu()
{
    using namespace lmx::cmd;
    return MenuNode::popup(QStringLiteral("Вид"),
                           {MenuNode::command(ViewToolbar), MenuNode::command(ToggleDirectoryBar),
                            MenuNode::command(ViewStatusBar)});
}

// Also common to both top-level menus. The Help command on F1 is a separate entry of the table and
// has no item here; HelpIndex is the one with Ctrl+F1.
MenuNode helpMenu()
{
    using namespace lmx::cmd;
    return MenuNode::popup(
        QStringLiteral("Справка"),
        {MenuNode::command(HelpIndex), MenuNode::separator(), MenuNode::command(About)});
}

} // namespace

// Returns the same list on each call, in the order of buildTable(), with the recent-file commands
// at the end.
const QList<CommandInfo>& all()
{
    // A local static is built on the first call, and the language makes that initialisation happen
    // once even if several threads arrive together. Being const afterwards, the list never
    // reallocates, which is what lets find() hand out pointers into it.
    static const QList<CommandInfo> table = buildTable();
    return table;
}

// Looks a command up by number without walking the list. The pointer refers to the shared table,
// so the caller must not delete it and may keep it while the program runs.
const CommandInfo* find(int id)
{
    // The lambda runs once, on the first lookup, and calls all() itself, so the table is complete
    // before it is indexed. Later changes to the table would not be seen, which is fine only as
    // long as the table stays constant.
    static const QHash<int, qsizetype> index = [] {
        QHash<int, qsizetype> h;
        const QList<CommandInfo>& t = all();
        // Stores positions rather than copies of the entries: New is first in the table and gets
        // 0, Open gets 1, Close gets 2.
        for (qsizetype i = 0; i < t.size(); ++i)
            h.insert(t[i].id, i);
        return h;
    }();
    // constFind leaves the hash as it is for an unknown number and yields the end iterator, which
    // the next line turns into nullptr.
    const auto it = index.constFind(id);
    // all() returns a const reference, so the index operator reads the shared list directly and
    // does not detach it; the address taken is that of the table's own entry. For Open the stored
    // 1 leads to &all()[1].
    return it == index.cend() ? nullptr : &all()[it.value()];
}

const QList<MenuNode>& setWindowMenu()
{
    using namespace lmx::cmd;
    using N = MenuNode;
    static const QList<MenuNode> menu{
        N::popup(QStringLiteral("Набор"), fileMenuOfSetWindow()),
        N::popup(QStringLiteral("Правка"),
                 {N::command(Undo), N::separator(),
                  N::popup(QStringLiteral("Режим ручной сортировки"),
                           {N::command(ManualSortOn), N::command(ManualSortOff)}),
                  N::separator(),
                  N::popup(QStringLiteral("Предварительный набор"), leftPaneItems()),
                  N::popup(QStringLiteral("Итоговый набор"), rightPaneItems())}),
        viewMenu(),
        N::popup(QStringLiteral("Настроить"),
                 {N::command(FieldSettings), N::command(ViewSettings), N::separator(),
                  N::command(PrintLayout), N::command(AdvancedPrintSettings), N::separator(),
                  N::command(AdditionalSettings), N::separator(), N::command(SaveDefaults)}),
        N::popup(QStringLiteral("Сервис"),
                 {N::command(ImportAccess), N::command(ExportAccess), N::separator(),
                  N::command(ImportCsv), N::command(ExportCsv), N::separator(),
                  N::command(FindMovedImages), N::command(FindDuplicates), N::separator(),
                  N::command(WriteFieldsToXmp), N::command(ReadFieldsFromXmp)}),
        N::popup(QStringLiteral("Окно"), {N::command(WindowNew),
                                          N::command(WindowCascade),
                                          N::command(WindowTile),
                                          N::command(WindowArrange),
                                          {N::Kind::WindowList, 0, {}, {}}}),
        helpMenu(),
    };
    return menu;
}

// The reduced set of popups: file, view and help. Saving, printing, editing and the other commands
// that work on a set's content have no item here, while PrintSetup and the recent files remain.
const QList<MenuNode>& noSetMenu()
{
    using namespace lmx::cmd;
    using N = MenuNode;
    // Close is listed here as well; the tree fixes only which items exist and where, not whether
    // they are enabled.
    static const QList<MenuNode> menu{
        N::popup(QStringLiteral("Набор"), {N::command(New),
                                           N::command(Open),
                                           N::command(Close),
                                           N::separator(),
                                           N::command(PrintSetup),
                                           N::separator(),
                                           {N::Kind::RecentFiles, 0, {}, {}},
                                           N::separator(),
                                           N::command(Exit)}),
        viewMenu(),
        helpMenu(),
    };
    return menu;
}

const MenuNode& leftPaneMenu()
{
    // The title "Left" is stored as the text of the root node, and the items are the root's
    // children. They come from the same helper as the submenu for the preliminary set, so both
    // show the same commands in the same order.
    static const MenuNode menu = MenuNode::popup(QStringLiteral("Left"), leftPaneItems());
    return menu;
}

const MenuNode& rightPaneMenu()
{
    // Built in the same way from rightPaneItems(), as a tree of its own, separate from the one
    // inside setWindowMenu().
    static const MenuNode menu = MenuNode::popup(QStringLiteral("Right"), rightPaneItems());
    return menu;
}

// Lists ids only; texts and pictures have to be fetched from the table with find(). Each command
// placed here has a fallback icon name in the table, and a new button should get one too.
const QList<int>& toolbar()
{
    using namespace lmx::cmd;
    // The groups follow the zeros, not the line breaks: the five zeros give six groups, and
    // ReformFromDirectory and AddAll form one group although they stand on different rows. A 0
    // must be checked for before the lookup, as it is not meant as a command number.
    static const QList<int> buttons{
        New,    Open, Save,    0,     ImportImage,  0, Undo,     0, ReformFromDirectory,
        AddAll, 0,    EditAll, Print, PrintPreview, 0, HelpIndex};
    return buttons;
}

} // namespace lmx::commands
