#!/usr/bin/env python3
"""Quits the real program from its panel's power button with the main window
open, TRIES times, and reports how long each quit took.
   desktop_quit.py PROGRAM TRIES WORKDIR
Run by scripts/desktop-peers inside its display, window manager, tray and
private session bus."""
import os
import re
import subprocess
import sys
import time

program, tries, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]
env = dict(os.environ)
if os.getuid() == 0:
    env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
# No service: the app comes up offline, which is enough for its panel.
env["QUILLORY_API_BASE_URL"] = "http://127.0.0.1:9"


def run(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout


def wait_for(what, timeout=30.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = what()
        if value:
            return value
        time.sleep(0.05)
    return None


def item_name(pid):
    names = run("dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                "org.freedesktop.DBus.ListNames")
    found = re.findall(r'"(org\.kde\.StatusNotifierItem-%d-\d+)"' % pid, names)
    return found[0] if found else None


def windows(pid):
    out = []
    for wid in run("xdotool", "search", "--onlyvisible", "--pid", str(pid)).split():
        geometry = dict(re.findall(r"(\w+)=(\d+)", run("xdotool", "getwindowgeometry", "--shell", wid)))
        out.append((wid, {k: int(v) for k, v in geometry.items()}))
    return out


def panel(pid):
    for wid, g in windows(pid):
        if g.get("WIDTH") == 360:
            return wid, g
    return None


passed, times, skipped = 0, [], []
for attempt in range(1, tries + 1):
    log = open(os.path.join(work, "quit-%d.log" % attempt), "w")
    app = subprocess.Popen([program], env=env, stdout=log, stderr=subprocess.STDOUT)
    ok, note = False, ""
    try:
        name = wait_for(lambda: item_name(app.pid), 60)
        main = wait_for(lambda: [w for w, g in windows(app.pid) if g.get("WIDTH", 0) >= 900], 60)
        if not name or not main:
            note = "no tray item" if not name else "no main window"
            continue
        time.sleep(0.5)  # the splash settles; nothing below depends on it
        subprocess.run(["dbus-send", "--session", "--type=method_call", "--dest=" + name, "/StatusNotifierItem",
                        "org.kde.StatusNotifierItem.Activate", "int32:1240", "int32:12"])
        shown = wait_for(lambda: panel(app.pid), 10)
        if not shown:
            note = "no panel"
            continue
        wid, g = shown
        state = run("xprop", "-id", wid, "_NET_WM_STATE").strip()
        if attempt == 1:
            print("panel window state:", state)
        if "_NET_WM_STATE_SKIP_TASKBAR" not in state or "_NET_WM_STATE_SKIP_PAGER" not in state:
            note = "the panel window is in the taskbar or pager: " + state
            continue
        # The power button: the footer's last control, 10 px from the edge.
        x, y = g["WIDTH"] - 10 - 13, g["HEIGHT"] - 20
        clicked = time.monotonic()
        subprocess.run(["xdotool", "mousemove", "--window", wid, str(x), str(y), "click", "1"])
        try:
            app.wait(timeout=2.0)
            took = time.monotonic() - clicked
            times.append(took)
            ok = main is not None
            note = "%.0f ms" % (took * 1000)
        except subprocess.TimeoutExpired:
            visible = [w for w, _ in windows(app.pid)]
            note = "still running after 2 s, %d windows visible" % len(visible)
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()
        log.close()
        passed += ok
        print("try %d: %s" % (attempt, "quit, " + note if ok else "FAILED: " + note))

print("quit from the panel's button with the window open: %d of %d within 2 s" % (passed, tries))
if times:
    print("quit took %.0f-%.0f ms" % (min(times) * 1000, max(times) * 1000))
sys.exit(0 if passed == tries else 1)
