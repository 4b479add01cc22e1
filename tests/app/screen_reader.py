#!/usr/bin/python3
"""What a screen reader meets in the running program, read over the desktop's accessibility bus
(AT-SPI): the main window and its panes, a picture added and a dialog opened from the keyboard
alone. Run by scripts/test.d/75-screen-reader.sh with the program started on a folder of
PICTURES (given as arguments, file names in the pane's order)."""
import sys
import time

import pyatspi

CONTROLS = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_LIST,
    pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE,
}
KEY_TAB, KEY_RETURN, KEY_ESCAPE, KEY_INSERT = 0xFF09, 0xFF0D, 0xFF1B, 0xFF63
KEY_DOWN, KEY_F10 = 0xFF54, 0xFFC7


def fail(message):
    print("screen reader: " + message, file=sys.stderr)
    sys.exit(1)


def until(what, condition, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            value = condition()
        except Exception:  # the tree changes under the reader: ask again
            value = None
        if value:
            return value
        time.sleep(0.1)
    fail("waited in vain for " + what)


def children(node):
    return [c for c in (node.getChildAtIndex(i) for i in range(node.childCount)) if c is not None]


def states(node):
    return node.getState()


def descendants(node):
    found = []
    for child in children(node):
        found.append(child)
        found.extend(descendants(child))
    return found


def unnamed_controls(window):
    """Controls on screen that a reader could only call by their role, or not even that."""
    problems = []
    for node in descendants(window):
        s = states(node)
        if not s.contains(pyatspi.STATE_SHOWING):
            continue
        role = node.getRole()
        if role == pyatspi.ROLE_INVALID:
            problems.append("a node without a role")
        elif (role in CONTROLS or s.contains(pyatspi.STATE_FOCUSABLE)) and not node.name.strip():
            # A scroll bar is told by its role alone, as in every program.
            if role != pyatspi.ROLE_SCROLL_BAR:
                problems.append("a %s without a name" % node.getRoleName())
    return problems


def press(keysym):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def items(pane):
    return [c.name for c in children(pane) if c.getRole() == pyatspi.ROLE_LIST_ITEM]


def main(pictures):
    desktop = pyatspi.Registry.getDesktop(0)
    app = until("the program on the bus",
                lambda: next((a for a in desktop if a is not None and a.name == "Lumarex"), None))
    frame = until("the main window", lambda: next(
        (w for w in children(app) if w.name.startswith("Galvero - ")), None))
    panes = {}

    def find_panes():
        for node in descendants(frame):
            if node.getRole() == pyatspi.ROLE_LIST and node.name in (
                    "Предварительный набор", "Итоговый набор"):
                panes[node.name] = node
        return len(panes) == 2
    until("both panes, as lists", find_panes)
    left, right = panes["Предварительный набор"], panes["Итоговый набор"]

    names = until("the folder's pictures in the left pane",
                  lambda: items(left) if len(items(left)) == len(pictures) else None)
    for name, picture in zip(names, pictures):
        if not name.startswith(picture + "; "):
            fail("the left pane reads %r for %s" % (name, picture))
    problems = unnamed_controls(frame)
    if problems:
        fail("in the main window: " + ", ".join(sorted(set(problems))))

    # The keyboard alone: focus the left pane, add its first picture, move on to the next,
    # open the menus and come back, go over to the right pane and edit the record there.
    left.queryComponent().grabFocus()
    until("the left pane's focus", lambda: states(left).contains(pyatspi.STATE_FOCUSED))
    first = children(left)[0]
    if not (states(first).contains(pyatspi.STATE_SELECTED) and
            states(first).contains(pyatspi.STATE_FOCUSED)):
        fail("the current picture of the focused pane is not read as selected and focused")
    press(KEY_INSERT)
    added = until("the picture in the right pane", lambda: items(right))
    if not added[0].startswith(pictures[0] + "; "):
        fail("the right pane reads %r" % added[0])
    press(KEY_DOWN)
    second = children(left)[1]
    until("the next picture read as current", lambda: states(second).contains(
        pyatspi.STATE_SELECTED) and states(second).contains(pyatspi.STATE_FOCUSED))
    press(KEY_F10)
    until("a menu opened by F10", lambda: any(
        m.getRole() in (pyatspi.ROLE_MENU, pyatspi.ROLE_POPUP_MENU) and
        states(m).contains(pyatspi.STATE_SHOWING)
        for m in descendants(frame) + children(app)))
    press(KEY_ESCAPE)
    until("the menu to close", lambda: not any(
        m.getRole() == pyatspi.ROLE_POPUP_MENU and states(m).contains(pyatspi.STATE_SHOWING)
        for m in descendants(frame)))
    press(KEY_ESCAPE)
    until("the left pane's focus again", lambda: states(left).contains(pyatspi.STATE_FOCUSED))
    press(KEY_TAB)
    until("the right pane's focus", lambda: states(right).contains(pyatspi.STATE_FOCUSED))
    press(KEY_RETURN)
    dialog = until("the dialog of the record", lambda: next(
        (w for w in children(app) if w.getRole() == pyatspi.ROLE_DIALOG), None))
    until("the dialog's controls", lambda: children(dialog))
    problems = unnamed_controls(dialog)
    if problems:
        fail("in the dialog %r: %s" % (dialog.name, ", ".join(sorted(set(problems)))))
    press(KEY_ESCAPE)
    until("the dialog to close", lambda: not any(
        w.getRole() == pyatspi.ROLE_DIALOG for w in children(app)))
    print("screen reader: the main window, both panes, the menus and the record's dialog, by name and "
          "from the keyboard")


if __name__ == "__main__":
    main(sys.argv[1:])
