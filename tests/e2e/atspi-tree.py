#!/usr/bin/python3
"""The accessibility tree of a running program, read over AT-SPI with pyatspi.

usage: atspi-tree.py PID dump            one line per node: depth, role, name, states, actions
       atspi-tree.py PID flat            one line per node: role|name|states, in tree order
       atspi-tree.py PID counts          exposed texts (label/static/heading roles with a name) and
                                         named controls (buttons, check boxes, text fields...)
       atspi-tree.py PID page            the page shown, told by its heading: setup, sign-in, main,
                                         settings or review; none, or several while one replaces another
       atspi-tree.py PID focused         role|name of the control with the keyboard focus
       atspi-tree.py PID buttons         the names of the showing buttons, one a line
       atspi-tree.py PID press NAME [ROLE]  runs the first action of the enabled node named NAME,
                                         the showing one if there is one
The program must run with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the same session bus. Exits 1
when the program is not found in the desktop's applications, 3 when PAGE finds no page, FOCUSED
no focused control or PRESS no such node.
"""
import contextlib
import io
import sys
import time

import pyatspi

# Each page by a heading only it shows (the main page's status heading changes with the state).
PAGE_HEADINGS = (("setup", "Welcome to Corvane"), ("sign-in", "Sign in to continue"),
                 ("main", "Session Statistics"), ("settings", "Settings"),
                 ("review", "Sensitive Data Detected"))
BUTTON_ROLES = {"push button", "button", "toggle button"}
TEXT_ROLES = {"label", "static", "heading", "text"}
CONTROL_ROLES = {"push button", "check box", "toggle button", "entry", "password text", "radio button",
                 "switch", "link", "combo box", "slider", "spin button", "button"}


def application(pid):
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.3)
    return None


def states(node):
    s = node.getState()
    names = []
    for state, word in ((pyatspi.STATE_SHOWING, "showing"), (pyatspi.STATE_ENABLED, "enabled"),
                        (pyatspi.STATE_FOCUSABLE, "focusable"), (pyatspi.STATE_CHECKED, "checked"),
                        (pyatspi.STATE_CHECKABLE, "checkable"), (pyatspi.STATE_FOCUSED, "focused")):
        if s.contains(state):
            names.append(word)
    return names


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def walk(node, depth=0):
    yield depth, node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def main():
    if len(sys.argv) < 3 or (sys.argv[2] == "press" and len(sys.argv) < 4):
        print(__doc__, file=sys.stderr)
        return 2
    app = application(int(sys.argv[1]))
    if app is None:
        print("the program is not among the accessible applications", file=sys.stderr)
        return 1
    # A node that goes away while the page changes fails the read: read again, a few times.
    error = None
    for _ in range(3):
        out = io.StringIO()
        try:
            with contextlib.redirect_stdout(out):
                status = answer(app, sys.argv[2:])
        except Exception as e:  # pylint: disable=broad-except
            error = e
            time.sleep(0.2)
            continue
        sys.stdout.write(out.getvalue())
        return status
    print("the tree changed while it was read: %s" % error, file=sys.stderr)
    return 1


def answer(app, args):
    command = args[0]
    nodes = list(walk(app))
    if command == "dump":
        for depth, node in nodes:
            text = ""
            try:
                t = node.queryText()
                text = t.getText(0, -1)
            except NotImplementedError:
                pass
            print("%s%s | %s | %s | %s%s" % ("  " * depth, node.getRoleName(), node.name, ",".join(states(node)),
                                             ",".join(actions(node)), (" | text=" + text) if text else ""))
        return 0
    if command == "flat":
        for _, node in nodes:
            print("%s|%s|%s" % (node.getRoleName(), node.name, ",".join(states(node))))
        return 0
    if command == "counts":
        texts = sum(1 for _, n in nodes if n.getRoleName() in TEXT_ROLES and n.name)
        controls = sum(1 for _, n in nodes if n.getRoleName() in CONTROL_ROLES and n.name)
        print("texts %d named-controls %d nodes %d" % (texts, controls, len(nodes)))
        return 0
    if command == "page":
        headings = {n.name for _, n in nodes if n.getRoleName() == "heading" and "showing" in states(n)}
        pages = [page for page, heading in PAGE_HEADINGS if heading in headings]
        print(" ".join(pages) if pages else "none")
        return 0 if pages else 3
    if command == "focused":
        for _, node in nodes:
            if "focused" in states(node):
                print("%s|%s" % (node.getRoleName(), node.name))
                return 0
        return 3
    if command == "buttons":
        for _, node in nodes:
            if node.getRoleName() in BUTTON_ROLES and node.name and "showing" in states(node):
                print(node.name)
        return 0
    if command == "press":
        name = args[1]
        role = args[2] if len(args) > 2 else None
        named = [n for _, n in nodes if n.name == name and (role is None or n.getRoleName() == role)]
        # The one on screen; else one scrolled out of the window, as a screen reader reaches it.
        for node in sorted(named, key=lambda n: "showing" not in states(n)):
            if "enabled" in states(node):
                node.queryAction().doAction(0)
                return 0
        return 3
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
