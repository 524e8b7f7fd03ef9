#!/usr/bin/python3
"""What a screen reader sees of the VX7 windows, read over AT-SPI.

  a11y_walk.py config   walks vx7-config: the main window on every page, the bind menu, the
                        hotkey popup and the colour popup
  a11y_walk.py updater  walks vx7-firmware-update on the screen it shows

Every control must have a name and a role; every check control its checked state, seen to
follow clicks; every combo box a value; progress bars a value; labels a text. Exits 1 with every
problem listed.
"""
import subprocess
import sys
import time

import pyatspi

PROBLEMS = []
# Roles a control never has: nothing a screen reader could call it by.
NAMELESS_ROLES = {pyatspi.ROLE_INVALID, pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_FILLER}
# Tabs mark the open page, menu items the current choice, as Qt's own tabs and menus do.
MARKED_ROLES = {pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_MENU_ITEM}
LABEL_ROLES = {pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC}
MENU_ROLES = {pyatspi.ROLE_MENU, pyatspi.ROLE_POPUP_MENU}
CHECK_ROLES = {pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_RADIO_BUTTON,
               pyatspi.ROLE_CHECK_MENU_ITEM}


def problem(text):
    print("PROBLEM: " + text, file=sys.stderr)
    PROBLEMS.append(text)


def note(text):
    print("-- " + text, flush=True)


def until(seconds, check):
    end = time.time() + seconds
    while True:
        try:
            value = check()
        except Exception:  # the tree changes under us while windows come and go
            value = None
        if value:
            return value
        if time.time() > end:
            return None
        time.sleep(0.2)


def fresh(acc):
    try:
        acc.clearCache()
    except Exception:
        pass
    return acc


def children(acc):
    fresh(acc)
    out = []
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            out.append(child)
    return out


def text_of(acc):
    try:
        t = acc.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return None


def path_of(acc):
    parts = []
    node = acc
    while node is not None and len(parts) < 12:
        parts.append("%s[%s]" % (node.name, node.getRoleName()))
        node = node.parent
    return " / ".join(reversed(parts))


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def walk(acc, where, seen=None, depth=0):
    """Checks acc and everything below it; returns the nodes that are on screen."""
    if seen is None:
        seen = []
    if depth > 30:
        problem("%s: tree too deep" % where)
        return seen
    state = acc.getState()
    role = acc.getRole()
    name = acc.name
    on_screen = state.contains(pyatspi.STATE_SHOWING)
    label = "%s: %s" % (where, path_of(acc))
    if on_screen:
        seen.append(acc)
        if role in NAMELESS_ROLES:
            problem("%s has no role (%s)" % (label, acc.getRoleName()))
        if not name:
            problem("%s has no name" % label)
        # A check role is checkable by its role (Qt 6.4 sends no checkable state of its
        # own); a checked state on any other role would be read as nothing.
        if state.contains(pyatspi.STATE_CHECKED) and role not in CHECK_ROLES | MARKED_ROLES:
            problem("%s is checked but no check control" % label)
        if role == pyatspi.ROLE_COMBO_BOX and not text_of(acc):
            problem("%s is a combo box without a value" % label)
        if role == pyatspi.ROLE_PROGRESS_BAR:
            try:
                acc.queryValue().currentValue
            except NotImplementedError:
                problem("%s is a progress bar without a value" % label)
    # What is not on screen holds nothing on screen: a hidden page, a closed menu.
    if not on_screen and depth > 0:
        return seen
    for child in children(acc):
        walk(child, where, seen, depth + 1)
    return seen


def app_named(name):
    desktop = fresh(pyatspi.Registry.getDesktop(0))
    for app in children(desktop):
        if app is not None and app.name == name:
            return app
    return None


def app_names():
    return [a.name for a in children(fresh(pyatspi.Registry.getDesktop(0)))]


def find(root, pred):
    if pred(root):
        return root
    for child in children(root):
        found = find(child, pred)
        if found is not None:
            return found
    return None


def named(name, role=None):
    return lambda a: a.name == name and (role is None or a.getRole() == role) and showing(a)


def click(acc):
    ext = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y = ext.x + ext.width // 2, ext.y + ext.height // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "sleep", "0.1", "click", "1"],
                   check=True)


def checked(acc):
    return acc is not None and acc.getState().contains(pyatspi.STATE_CHECKED)


def expect(cond, text):
    if not cond:
        problem(text)


def top_window(app, pred):
    return until(10, lambda: next((w for w in children(app) if pred(w) and showing(w)), None))


def walk_config():
    app = until(20, lambda: app_named("vx7-config"))
    if app is None:
        problem("vx7-config is not on the accessibility bus; there are: %s" % app_names())
        return
    main = top_window(app, lambda w: w.name == "VX7 Configuration Software")
    if main is None:
        problem("the main window is not in the tree")
        return
    expect(main.description, "the main window has no description")

    pages = [("Button Setting", "Button Setting"), ("Advanced", "Advanced"),
             ("Support", "Support"), ("Help", "Help")]
    for tab_name, page_name in pages:
        tab = until(10, lambda: find(main, named(tab_name, pyatspi.ROLE_PAGE_TAB)))
        if tab is None:
            problem("no tab named %s" % tab_name)
            # Go on with whatever carries the name, to see the page all the same.
            tab = find(main, named(tab_name))
            if tab is None:
                continue
        click(tab)
        page = until(10, lambda: find(main, lambda a: named(page_name)(a)
                                      and a.getRole() != pyatspi.ROLE_PAGE_TAB))
        if page is None:
            problem("the %s page is not shown with its name" % page_name)
            continue
        expect(until(5, lambda: checked(tab) or tab.getState().contains(pyatspi.STATE_SELECTED)),
               "the %s tab is not marked as the selected one" % tab_name)
        expect(page.description, "the %s page has no description" % page_name)
        note("%s page: %d controls on screen" % (page_name, len(walk(main, page_name))))
        if page_name == "Advanced":
            check_sensor_page(page)
        if page_name == "Support":
            version = find(page, named("Firmware Version"))
            expect(version is not None and version.getRole() in LABEL_ROLES and text_of(version),
                   "the firmware version is no label with a text")
        if page_name == "Button Setting":
            check_bind_menu_and_hotkey_popup(app, main, page)


def check_sensor_page(page):
    for n in range(1, 5):
        mark = find(page, named("Enable %d" % n))
        expect(mark is not None and mark.getRole() == pyatspi.ROLE_CHECK_BOX,
               "Enable %d is not a check box" % n)
    # Every mark starts on, smoothing off; a click on Enable 2 turns it and its step off.
    for n in range(1, 5):
        expect(checked(find(page, named("Enable %d" % n))), "Enable %d is not checked" % n)
        expect(checked(find(page, named("Step %d" % n))), "Step %d is not checked" % n)
    smoothing = find(page, named("Smoothing"))
    expect(smoothing is not None and smoothing.getRole() == pyatspi.ROLE_CHECK_BOX,
           "Smoothing is not a check box")
    expect(smoothing is not None and not checked(smoothing), "Smoothing is checked")
    enable2 = find(page, named("Enable 2"))
    if enable2 is not None:
        click(enable2)
        expect(until(5, lambda: not checked(enable2)), "a cleared mark is still checked")
        expect(until(5, lambda: not checked(find(page, named("Step 2")))),
               "the cleared step is still checked")
        click(enable2)
        expect(until(5, lambda: checked(enable2)), "a set mark is not checked")
    if smoothing is not None:
        click(smoothing)
        expect(until(5, lambda: checked(smoothing)), "smoothing turned on is not checked")
        click(smoothing)
    lift = find(page, named("Lift-off", pyatspi.ROLE_COMBO_BOX))
    expect(lift is not None and text_of(lift) in ("2mm [default]", "3mm"),
           "the lift-off combo does not say its distance")
    frame = find(page, named("Frame 1 top"))
    if frame is None:
        problem("no colour frame on the sensor page")
        return
    app = page.getApplication()
    click(frame)
    # A popup is not among the application's windows: it is a child of the page it opens over.
    opened = lambda a: a.name == "CPI LED COLOUR" and showing(a)  # noqa: E731
    popup = until(10, lambda: next((w for w in children(app) if opened(w)), None)
                  or find(page, opened))
    if popup is None:
        problem("the colour popup has no name (or did not open)")
        return
    note("colour popup: %d controls" % len(walk(popup, "colour popup")))
    names = {a.name for a in walk(popup, "colour popup swatches")}
    for colour in ("Red", "Green", "Blue", "Yellow", "Orange", "Purple", "Cyan", "White"):
        expect(colour in names, "no swatch named %s" % colour)
    red = find(popup, named("Red"))
    if red is not None:
        expect(not checked(red), "a swatch nobody picked is checked")
        click(red)
        expect(until(5, lambda: checked(red)), "a picked swatch is not checked")
    cancel = find(popup, named("Cancel"))
    if cancel is not None:
        click(cancel)
    until(10, lambda: not showing(popup))


def check_bind_menu_and_hotkey_popup(app, main, page):
    row = find(page, named("Button 3", pyatspi.ROLE_COMBO_BOX))
    if row is None:
        problem("Button 3 is no combo box")
        return
    expect(text_of(row) == "Middle click", "Button 3 does not say its binding: %r" % text_of(row))
    click(row)
    menu = until(10, lambda: find(row, lambda a: a.getRole() in MENU_ROLES and showing(a)))
    menu = menu or until(5, lambda: next((w for w in children(app)
                                          if w.getRole() in MENU_ROLES and showing(w)), None))
    if menu is None:
        problem("the open bind menu is not a menu in the tree")
        return
    items = [c for c in children(menu)]
    expect(items and all(i.getRole() == pyatspi.ROLE_MENU_ITEM and i.name for i in items),
           "the bind menu's entries are not named menu items")
    note("bind menu: %d entries" % len(items))
    walk(menu, "bind menu")
    key = next((i for i in items if i.name == "Keyboard key"), None)
    if key is None:
        problem("no Keyboard key entry in the bind menu")
        return
    click(key)
    popup = top_window(app, lambda w: w.name == "CUSTOM HOTKEY")
    if popup is None:
        problem("the hotkey popup has no name (or did not open)")
        return
    expect(popup.description, "the hotkey popup has no description")
    note("hotkey popup: %d controls" % len(walk(popup, "hotkey popup")))
    for box in ("Ctrl", "Shift", "Alt", "Win"):
        acc = find(popup, named(box))
        expect(acc is not None and acc.getRole() == pyatspi.ROLE_CHECK_BOX,
               "%s is not a check box" % box)
    ctrl = find(popup, named("Ctrl"))
    if ctrl is not None:
        expect(not checked(ctrl), "an unticked modifier box is checked")
        click(ctrl)
        expect(until(5, lambda: checked(ctrl)), "a ticked modifier box is not checked")
    cancel = find(popup, named("Cancel"))
    if cancel is not None:
        click(cancel)
    until(10, lambda: not showing(popup))


def walk_updater(screen):
    app = until(20, lambda: app_named("vx7-firmware-update"))
    if app is None:
        problem("vx7-firmware-update is not on the accessibility bus; there are: %s" % app_names())
        return
    window = top_window(app, lambda w: w.name == "VX7 Firmware Update Tool")
    if window is None:
        problem("the update window is not in the tree")
        return
    if screen == "ready":
        bar = until(10, lambda: find(window, named("Progress", pyatspi.ROLE_PROGRESS_BAR)))
        expect(bar is not None, "no progress bar")
        version = until(10, lambda: find(window, lambda a: a.name == "Current version" and text_of(a)
                                         and text_of(a) != "--"))
        expect(version is not None, "the current version is no text")
        expect(find(window, named("Cancel", pyatspi.ROLE_PUSH_BUTTON)) is not None,
               "no Cancel button on the ready screen")
    else:
        ok = until(15, lambda: find(window, named("OK", pyatspi.ROLE_PUSH_BUTTON)))
        expect(ok is not None, "the visible OK button is not named OK")
        expect(find(window, named("Cancel")) is None, "a shown control is still named Cancel")
        expect("UPDATE ERROR" in (window.description or ""),
               "the failure screen's texts are not the window's description")
    note("update window (%s): %d controls" % (screen, len(walk(window, "update window"))))


def main():
    what = sys.argv[1]
    if what == "config":
        walk_config()
    else:
        walk_updater(sys.argv[2] if len(sys.argv) > 2 else "ready")
    if PROBLEMS:
        print("%d problem(s)" % len(PROBLEMS), file=sys.stderr)
        return 1
    note("no problems")
    return 0


if __name__ == "__main__":
    sys.exit(main())
