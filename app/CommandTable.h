#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

namespace lmx {

// One numbered command as menus, toolbar, keys and status bar show it.
struct CommandInfo
{
    int id = 0;
    // The menu text; a part after "\t" names a key the panes react to, not a shortcut.
    QString text;
    // Real shortcuts; the first is the one the menu shows.
    QList<QKeySequence> shortcuts;
    // Status-bar prompt and tooltip (the string table's text before and after "\n").
    QString prompt;
    QString tooltip;
    bool checkable = false;
    // Freedesktop theme name and the bundled picture used when the theme has none.
    QString themeIcon;
    QString fallbackIcon;
};

// One entry of a menu: a command, a separator, a popup with its own entries, or the place of
// the recent-file list or the window list.
struct MenuNode
{
    enum class Kind { Command, Separator, Popup, RecentFiles, WindowList };
    Kind kind = Kind::Command;
    int id = 0;
    QString text;
    QList<MenuNode> children;

    static MenuNode command(int id) { return {Kind::Command, id, {}, {}}; }
    static MenuNode separator() { return {Kind::Separator, 0, {}, {}}; }
    static MenuNode popup(QString text, QList<MenuNode> children)
    {
        return {Kind::Popup, 0, std::move(text), std::move(children)};
    }
};

namespace commands {

// Every command of the program, including the keys without a menu item.
const QList<CommandInfo>& all();
// nullptr for a number that is no command.
const CommandInfo* find(int id);

// Menu 129 of a set window and menu 128 shown while no set is open.
const QList<MenuNode>& setWindowMenu();
const QList<MenuNode>& noSetMenu();
// Menu 131: the popups of the preliminary ("Left") and the final ("Right") pane.
const MenuNode& leftPaneMenu();
const MenuNode& rightPaneMenu();
// Toolbar 128 left to right; 0 stands for a separator.
const QList<int>& toolbar();

// Number of entries of the recent-file list.
inline constexpr int kRecentFileCount = 8;

} // namespace commands
} // namespace lmx
