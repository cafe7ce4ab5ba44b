"""Ends a running session of the real velamor one way, and checks that the program ended as it
does when its window is closed: status 0, the session's journal entry ended with the time it
really ran, the screen saver's inhibition given back, the preferences as they were.

Started by test_program_end once per way out, in surroundings of its own (display, session bus
with a fake screen saver, accessibility bus, sound server). It writes the preferences, starts the
program, starts a session through the accessibility tree as a screen reader user would, lets it
run, and ends it: "close" closes the window, "sigterm", "sigint" and "sighup" send that signal,
"display" kills the X server.
Usage: program_end_driver.py <way> <velamor binary> <X server pid> <screen saver log> <app log>
"""

import json
import os
import signal
import sqlite3
import subprocess
import sys
import time

import e2e_accessibility_driver as ui

# How long the session runs before it is ended, and how long an end may take.
RUN_SECONDS = 4
END_TIMEOUT = 30
# Stored times are whole milliseconds.
STORED_RESOLUTION = 0.001

PREFERENCES = {
    "cycle_duration_seconds": 90,
    "repetitions": 3,
    "bell_enabled": True,
    "thanksgiving_formula_enabled": False,
    "silent_mode_enabled": False,
    "is_male": False,
    "keep_screen_on": True,
}

SIGNALS = {"sigterm": signal.SIGTERM, "sigint": signal.SIGINT, "sighup": signal.SIGHUP}


def preferences_path():
    return os.path.join(os.environ["XDG_CONFIG_HOME"], "velamor", "preferences.json")


def journal_path():
    return os.path.join(os.environ["XDG_DATA_HOME"], "velamor", "journal.sqlite")


def screen_saver_calls(log):
    try:
        with open(log, encoding="utf-8") as f:
            return [line.split() for line in f if line.strip()]
    except FileNotFoundError:
        return []


def wait_until(what, condition, timeout):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise ui.Failure(f"timed out after {timeout}s waiting until {what}")
        time.sleep(0.1)


def end_session(way, app, x_server):
    if way == "close":
        ui.close_window("Velamor")
    elif way == "display":
        os.kill(x_server, signal.SIGKILL)
    else:
        app.send_signal(SIGNALS[way])


def describe(status):
    if status < 0:
        return f"killed by {signal.Signals(-status).name}"
    return f"status {status}"


def check_status(status):
    if status != 0:
        raise ui.Failure(f"velamor ended with {describe(status)}")


def check_journal(started, seen, ended, exited):
    """The one entry ran from the press of Start to the end: not less than from the session
    screen's appearance to the moment the end was asked, not more than from the press to the
    program's exit."""
    with sqlite3.connect(f"file:{journal_path()}?mode=ro", uri=True) as db:
        rows = db.execute(
            "SELECT started_at, ended_at, paused_ms, end_kind FROM sessions").fetchall()
    if len(rows) != 1:
        raise ui.Failure(f"the journal holds {len(rows)} entries, expected the one session: {rows}")
    started_at, ended_at, paused_ms, end_kind = rows[0]
    ran = (ended_at - started_at - paused_ms) / 1000
    ui.log(f"journal: {end_kind}, {ran:.3f}s (paused {paused_ms} ms)")
    if end_kind != "interrupted":
        raise ui.Failure(f"the running session's entry ended as {end_kind!r}, not as interrupted")
    least, most = ended - seen - STORED_RESOLUTION, exited - started + STORED_RESOLUTION
    if not least <= ran <= most:
        raise ui.Failure(f"the entry counts {ran:.3f}s; the session ran between {least:.3f}s "
                         f"and {most:.3f}s")


def check_wake_lock(log):
    calls = screen_saver_calls(log)
    inhibited = [cookie for method, cookie, *_ in calls if method == "Inhibit"]
    released = [cookie for method, cookie, *rest in calls if method == "UnInhibit" and not rest]
    ui.log(f"screen saver: {calls}")
    if not inhibited:
        raise ui.Failure("the screen saver was never inhibited, so its release proves nothing")
    if sorted(released) != sorted(inhibited):
        raise ui.Failure(f"inhibitions {inhibited} given back as {released}: {calls}")


def check_preferences():
    with open(preferences_path(), encoding="utf-8") as f:
        stored = json.load(f)
    if stored != PREFERENCES:
        raise ui.Failure(f"the preferences changed: {stored}")


def run(way, binary, x_server, screen_saver_log, app_log):
    os.makedirs(os.path.dirname(preferences_path()))
    with open(preferences_path(), "w", encoding="utf-8") as f:
        json.dump(PREFERENCES, f)
    with open(app_log, "w", encoding="utf-8") as log:
        app = subprocess.Popen([binary], stdout=log, stderr=subprocess.STDOUT)
    try:
        ui.wait_for_name(ui.START, timeout=60)
        wait_until("the screen saver is inhibited",
                   lambda: screen_saver_calls(screen_saver_log), ui.UI_TIMEOUT)
        started = time.monotonic()
        ui.act(ui.START)
        ui.wait_for_name(ui.SESSION_HEADING)
        seen = time.monotonic()
        time.sleep(max(0.0, seen + RUN_SECONDS - time.monotonic()))
        ended = time.monotonic()
        end_session(way, app, x_server)
        try:
            status = app.wait(timeout=END_TIMEOUT)
        except subprocess.TimeoutExpired as e:
            raise ui.Failure(f"velamor still runs {END_TIMEOUT}s after the end was asked") from e
        exited = time.monotonic()
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()
    ui.log(f"{way}: velamor ended with {describe(status)} {exited - ended:.2f}s after the end "
           f"was asked")
    # Every check is reported, not only the first that fails.
    failures = []
    for check in (lambda: check_status(status),
                  lambda: check_journal(started, seen, ended, exited),
                  lambda: check_wake_lock(screen_saver_log),
                  check_preferences):
        try:
            check()
        except (ui.Failure, OSError, sqlite3.Error, ValueError) as e:
            failures.append(str(e))
    if failures:
        raise ui.Failure("; ".join(failures))


def main():
    way, binary, x_server, screen_saver_log, app_log = sys.argv[1:6]
    try:
        run(way, binary, int(x_server), screen_saver_log, app_log)
    except ui.Failure as e:
        ui.log(f"FAIL ({way}): {e}")
        return 1
    ui.log(f"passed: {way}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
