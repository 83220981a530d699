#!/usr/bin/env python3
"""Starts the program and prints its accessibility tree as AT-SPI shows it to screen readers.

Usage: atspi_dump.py PROGRAM DOCUMENT STEP... (DOCUMENT "" for a new one); run on the X display of the test under a
session bus of its own (dbus-run-session). A step is focus=TITLE (a regular expression: the
first window whose title matches gets the keyboard, once it is there), key=KEYS (sent with
xdotool to the window with the keyboard), type=TEXT (typed as a person would), click=X,Y
(on the screen), wait=SECONDS or dump=LABEL, which prints "== LABEL" and then one line per
object: its depth as indentation, role, name in quotes, and "focused" for the object with
the focus.
"""
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

MAX_CHILDREN = 40  # a table's cells are many; the first rows tell enough


def find_app(pid, wait):
    end = time.time() + wait
    while time.time() < end:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == pid and app.get_child_count() > 0:
                    return app
            except gi.repository.GLib.Error:
                pass
        time.sleep(0.2)
    return None


def dump(node, depth, out):
    try:
        role = node.get_role_name()
        name = node.get_name() or ""
        states = node.get_state_set()
        focused = states.contains(Atspi.StateType.FOCUSED)
        count = node.get_child_count()
    except gi.repository.GLib.Error:
        return
    out.append("%s%s '%s'%s" % ("  " * depth, role, name, " focused" if focused else ""))
    for i in range(min(count, MAX_CHILDREN)):
        child = node.get_child_at_index(i)
        if child is not None:
            dump(child, depth + 1, out)


def main():
    program, document, steps = sys.argv[1], sys.argv[2], sys.argv[3:]
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("QT_QPA_PLATFORM", None)
    proc = subprocess.Popen([program] + ([document] if document else []), env=env, stdout=subprocess.DEVNULL)
    try:
        app = find_app(proc.pid, 30)
        if app is None:
            print("no accessible application came", file=sys.stderr)
            return 1
        time.sleep(1)
        for step in steps:
            kind, _, value = step.partition("=")
            if kind == "focus":
                subprocess.run(["xdotool", "search", "--sync", "--limit", "1", "--name", value,
                                "windowfocus", "--sync"], check=False, timeout=30)
                time.sleep(0.5)
            elif kind == "key":
                subprocess.run(["xdotool", "key", "--delay", "150", "--clearmodifiers"] + value.split(), check=False)
                time.sleep(1.2)
            elif kind == "type":
                subprocess.run(["xdotool", "type", "--delay", "20", value], check=False)
                time.sleep(0.5)
            elif kind == "click":
                x, _, y = value.partition(",")
                subprocess.run(["xdotool", "mousemove", x, y, "click", "1"], check=False)
                time.sleep(0.8)
            elif kind == "wait":
                time.sleep(float(value))
            elif kind == "dump":
                out = []
                dump(app, 0, out)
                print("== " + value)
                print("\n".join(out), flush=True)
        return 0
    finally:
        proc.kill()
        proc.wait()


if __name__ == "__main__":
    sys.exit(main())
