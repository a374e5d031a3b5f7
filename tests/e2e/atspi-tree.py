#!/usr/bin/python3
"""The accessibility tree of a running program, read over AT-SPI with pyatspi.

usage: atspi-tree.py PID dump            one line per node: depth, role, name, states, actions
       atspi-tree.py PID flat            one line per node: role|name|states, in tree order
       atspi-tree.py PID counts          exposed texts (label/static/heading roles with a name) and
                                         named controls (buttons, check boxes, text fields...)
       atspi-tree.py PID press NAME [ROLE]  runs the first action of the showing node named NAME
The program must run with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the same session bus. Exits 1
when the program is not found in the desktop's applications, 3 when PRESS finds no such node.
"""
import sys
import time

import pyatspi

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
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    app = application(int(sys.argv[1]))
    if app is None:
        print("the program is not among the accessible applications", file=sys.stderr)
        return 1
    command = sys.argv[2]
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
    if command == "press":
        name = sys.argv[3]
        role = sys.argv[4] if len(sys.argv) > 4 else None
        for _, node in nodes:
            if node.name == name and (role is None or node.getRoleName() == role) \
                    and "showing" in states(node):
                node.queryAction().doAction(0)
                return 0
        return 3
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
