"""Drives a running velamor through its accessibility tree only, the way a screen reader user
would: it finds controls by their Romanian labels and runs their accessible actions.

Started by test_e2e_accessibility, which provides the display, the buses and the sound server.
Usage: e2e_accessibility_driver.py <preferences.json> <strace log> <velamor pid>
       <second-instance command...>
The strace log holds the renames the program made (strace -e trace=rename,renameat,renameat2).
"""

import ctypes
import json
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import time
import wave

import pyatspi
from gi.repository import Atspi, Gio, GLib

import e2e_actions
import e2e_file_chooser
import e2e_formula_session
import e2e_visible_text

# Generous: the machine may be busy compiling while this runs.
UI_TIMEOUT = 30
SESSION_TIMEOUT = 300

HOME_HEADING = "Velamor - aplicație pentru velamor"
SESSION_HEADING = "Velamor - sesiune în desfășurare"
START = "Pornește binecuvântarea"
PAUSE = "Pauză"
RESUME = "Continuă"
NO_FORMULA = "Fără formulă, Doar muzica de binecuvântare"
COMPLETE = "Sesiune completă. 2 repetări de 45s finalizate."
FORMULA_TILE = "FORMULĂ SPECIALĂ: +. Apasă pentru a schimba."
NEW_RECORDING = "Adaugă înregistrare nouă"
RECORDING_NAME = "Înregistrare 1"
# What the user says into the microphone: a tone long enough to cover the whole recording.
VOICE_SECONDS = 20
RECORD_SECONDS = 3


class Failure(Exception):
    pass


def log(message):
    print(f"[{time.strftime('%H:%M:%S')}] {message}", flush=True)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "velamor":
            # Labels change under us all the time; never answer from a stale cache.
            app.set_cache_mask(Atspi.Cache.NONE)
            return app
    return None


def nodes(root, showing_only=True):
    """Every node under root, depth first: by default those on screen; with showing_only=False
    also those off screen, which a screen reader's structural navigation can reach."""
    stack = [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        try:
            if (showing_only and node is not root
                    and not node.getState().contains(pyatspi.STATE_SHOWING)):
                continue
            yield node
            stack.extend(reversed([node.getChildAtIndex(i) for i in range(node.childCount)]))
        except GLib.GError:
            # A node that went away while we walked the tree.
            continue


def all_nodes(root):
    """Every node under root, on screen or not."""
    return nodes(root, showing_only=False)


def showing(node):
    states = node.getState()
    return states.contains(pyatspi.STATE_VISIBLE) and states.contains(pyatspi.STATE_SHOWING)


def labels():
    app = application()
    return [] if app is None else [n.name for n in nodes(app) if n is not None and n.name]


def find(match):
    app = application()
    if app is None:
        return None
    for node in nodes(app):
        try:
            if node is not None and match(node.name or ""):
                return node
        except GLib.GError:
            continue
    return None


def wait_for(description, match, timeout=UI_TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        node = find(match)
        if node is not None:
            return node
        time.sleep(0.2)
    raise Failure(f"timed out after {timeout}s waiting for {description}; on screen: {labels()}")


def wait_for_name(name, timeout=UI_TIMEOUT):
    return wait_for(repr(name), lambda n: n == name, timeout)


def wait_gone(name, timeout=UI_TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if find(lambda n: n == name) is None:
            return
        time.sleep(0.2)
    raise Failure(f"{name!r} still on screen after {timeout}s")


def act(name, action="Press", match=None):
    node = wait_for_name(name) if match is None else wait_for(name, match)
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if action not in names:
        raise Failure(f"{node.name!r} ({node.getRoleName()}) offers {names}, not {action}")
    log(f"{action}: {node.name}")
    if not actions.doAction(names.index(action)):
        raise Failure(f"{action} on {node.name!r} was refused")


def mpris_status():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync("org.mpris.MediaPlayer2.velamor", "/org/mpris/MediaPlayer2",
                          "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", ("org.mpris.MediaPlayer2.Player",
                                                "PlaybackStatus")),
                          GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


def mpris_position():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync("org.mpris.MediaPlayer2.velamor", "/org/mpris/MediaPlayer2",
                          "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", ("org.mpris.MediaPlayer2.Player", "Position")),
                          GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0] / 1e6


def sink_inputs():
    out = subprocess.run(["pactl", "list", "sink-inputs"], capture_output=True, text=True)
    return " ".join(line.strip() for line in out.stdout.splitlines()
                    if line.strip().startswith(("Corked", "Sink Input", "Buffer Latency")))


def wait_mpris(expected):
    deadline = time.monotonic() + UI_TIMEOUT
    status = None
    while time.monotonic() < deadline:
        status = mpris_status()
        if status == expected:
            return
        time.sleep(0.2)
    raise Failure(f"media session reports {status!r}, expected {expected!r}")


def elapsed_seconds():
    node = wait_for("the progress display", lambda n: n.startswith("Timp scurs: "))
    match = re.fullmatch(r"Timp scurs: (\d+):(\d\d)\. Timp total: (\d+:\d\d)\.", node.name)
    if not match:
        raise Failure(f"unexpected progress label {node.name!r}")
    return int(match.group(1)) * 60 + int(match.group(2)), match.group(3)


def wait_elapsed_at_least(seconds, timeout=UI_TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if elapsed_seconds()[0] >= seconds:
            return
        time.sleep(0.2)
    raise Failure(f"the music did not reach {seconds}s within {timeout}s; the media session "
                  f"reports {mpris_status()!r} at {mpris_position():.1f}s; sound server: "
                  f"{sink_inputs()!r}")


def audio_reaches_sound_server():
    deadline = time.monotonic() + UI_TIMEOUT
    while time.monotonic() < deadline:
        out = subprocess.run(["pactl", "list", "short", "sink-inputs"], capture_output=True,
                             text=True, check=False).stdout
        if out.strip():
            return
        time.sleep(0.2)
    raise Failure("no stream reached the sound server while the music played")


def configure():
    wait_for_name(HOME_HEADING, timeout=60)
    for name in ("Durata curentă: 1 min. Apasă pentru a schimba.",
                 "REPETĂRI: 1×. Apasă pentru a schimba.",
                 "FORMULĂ SPECIALĂ: +. Apasă pentru a schimba.",
                 "Gong: dezactivat. Apasă pentru a comuta.",
                 "Muzică de fundal: activat. Apasă pentru a comuta.",
                 "Formulă de mulțumire: dezactivat. Apasă pentru a comuta.",
                 "Durata totală: 1 min",
                 START):
        wait_for_name(name)

    # The back arrow leaves the formula screen without a change.
    act("FORMULĂ SPECIALĂ: +. Apasă pentru a schimba.")
    wait_for_name(NO_FORMULA + ", selectat")
    act("Înapoi")
    wait_gone(NO_FORMULA + ", selectat")
    wait_for_name("FORMULĂ SPECIALĂ: +. Apasă pentru a schimba.")

    # A catalogue formula, then back to none: both choices close the screen.
    act("FORMULĂ SPECIALĂ: +. Apasă pentru a schimba.")
    act("Dumnezeu Tatăl, …", match=lambda n: n.startswith("Dumnezeu Tatăl, "))
    formula_tile = wait_for("the formula tile showing a formula",
                            lambda n: n.startswith("FORMULĂ SPECIALĂ: ") and ": +." not in n)
    log(f"formula chosen: {formula_tile.name}")
    act(formula_tile.name)
    wait_for("the chosen formula marked",
             lambda n: n.startswith("Dumnezeu Tatăl, ") and n.endswith(", selectat"))
    act(NO_FORMULA)
    wait_gone(NO_FORMULA)
    wait_for_name("FORMULĂ SPECIALĂ: +. Apasă pentru a schimba.")

    act("Durata curentă: 1 min. Apasă pentru a schimba.")
    wait_for_name("Alege durata")
    act("45 sec")
    wait_for_name("Durata curentă: 45 sec. Apasă pentru a schimba.")
    wait_for_name("Durata totală: 45 s")
    wait_gone("Alege durata")

    act("REPETĂRI: 1×. Apasă pentru a schimba.")
    wait_for_name("Repetări")
    act("2")
    wait_for_name("REPETĂRI: 2×. Apasă pentru a schimba.")
    wait_for_name("Durata totală: 1 min 30 s")
    wait_gone("Repetări")

    act("Gong: dezactivat. Apasă pentru a comuta.", action="Toggle")
    gong = wait_for_name("Gong: activat. Apasă pentru a comuta.")
    if not gong.getState().contains(pyatspi.STATE_CHECKED):
        raise Failure("the gong row is labelled on but not reported as checked")


def write_voice(path):
    """A tone the null sink plays while the user records; its monitor is the microphone."""
    rate = 44100
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(b"".join(
            struct.pack("<h", int(8000 * math.sin(2 * math.pi * 330 * i / rate)))
            for i in range(rate * VOICE_SECONDS)))


def probe(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                          "stream=codec_name,profile,sample_rate,channels:format=duration",
                          "-of", "json", path], capture_output=True, text=True, check=True)
    info = json.loads(out.stdout)
    return info["streams"][0], float(info["format"]["duration"])


def stored_recordings(preferences):
    with open(preferences, encoding="utf-8") as f:
        return json.loads(json.load(f).get("custom_recordings", "[]"))


def focus_into_view(name):
    """Moves the focus to a control that may be scrolled out of view, as a screen reader's
    structural navigation does, and waits until it is on screen."""
    node = next((n for n in all_nodes(application()) if n.name == name), None)
    if node is None:
        raise Failure(f"{name!r} is nowhere in the accessibility tree")
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if "SetFocus" not in names or not actions.doAction(names.index("SetFocus")):
        raise Failure(f"{name!r} does not take the focus; it offers {names}")
    return wait_for_name(name)


def check_gender_toggle():
    """The gender toggle at the foot of the formula screen answers Toggle and says its state."""
    for before, after in (("Bărbat", "Femeie"), ("Femeie", "Bărbat")):
        name = f"Sunt: {before}. Apasă pentru a comuta."
        node = focus_into_view(name)
        if not showing(node):
            raise Failure(f"{name!r} is on screen but not reported visible and showing")
        if node.getState().contains(pyatspi.STATE_CHECKED) != (before == "Bărbat"):
            raise Failure(f"{name!r} reports the wrong checked state")
        act(name, action="Toggle")
        wait_for_name(f"Sunt: {after}. Apasă pentru a comuta.")


def record_formula(preferences):
    """Records a formula from the null sink's monitor, saves it, checks what was stored and
    chooses it for the session."""
    act(FORMULA_TILE)
    e2e_visible_text.check_formula_screen()
    check_gender_toggle()
    act(NEW_RECORDING)
    wait_for_name("Înregistrare nouă")
    e2e_visible_text.check_recording_sheet("ready")
    with tempfile.TemporaryDirectory() as scratch:
        voice = os.path.join(scratch, "voice.wav")
        write_voice(voice)
        speaker = subprocess.Popen(["paplay", voice])
        try:
            act("Începe")
            wait_for_name("Se înregistrează...")
            e2e_visible_text.check_recording_sheet("recorder")
            wait_for_name(f"0:0{RECORD_SECONDS}", timeout=RECORD_SECONDS + UI_TIMEOUT)
            act("Oprește")
            wait_for_name("Denumește înregistrarea")
            e2e_visible_text.check_recording_sheet("naming")
        finally:
            speaker.terminate()
            speaker.wait()
    act("Salvează")
    wait_gone("Denumește înregistrarea")
    row = wait_for("the new recording's row",
                   lambda n: n.startswith(RECORDING_NAME + ", 0:0"))
    log(f"recording listed: {row.name}")

    recordings = stored_recordings(preferences)
    if [r["name"] for r in recordings] != [RECORDING_NAME]:
        raise Failure(f"the library holds {recordings}, expected one {RECORDING_NAME!r}")
    recording = recordings[0]
    stream, seconds = probe(recording["filePath"])
    expected = {"codec_name": "aac", "profile": "LC", "sample_rate": "44100", "channels": 1}
    got = {k: stream.get(k) for k in expected}
    if got != expected:
        raise Failure(f"the recording is {got}, expected {expected}")
    stored = recording["durationMs"] / 1000
    if abs(stored - seconds) > 0.1:
        raise Failure(f"the recording lasts {seconds:.3f}s but {stored:.3f}s were stored")
    if not RECORD_SECONDS <= seconds < RECORD_SECONDS + 2:
        raise Failure(f"the recording lasts {seconds:.3f}s after {RECORD_SECONDS}s on screen")
    # The row shows the stored length, which may fall on the other side of a whole second
    # than the file's (they differ by up to the 0.1 s allowed above).
    shown = f"{RECORDING_NAME}, 0:{int(stored):02d}"
    if row.name != shown:
        raise Failure(f"the row reads {row.name!r}, expected {shown!r}")

    act(row.name)
    wait_for_name(f"FORMULĂ SPECIALĂ: {RECORDING_NAME}. Apasă pentru a schimba.")
    return recording["id"]


def second_instance_exits(command):
    log("starting a second instance")
    try:
        result = subprocess.run(command, capture_output=True, text=True, timeout=UI_TIMEOUT,
                                check=False)
    except subprocess.TimeoutExpired as e:
        raise Failure("a second instance kept running next to the first") from e
    if result.returncode != 0:
        raise Failure(f"a second instance exited with {result.returncode}: {result.stderr}")
    if application() is None:
        raise Failure("the first instance is gone after a second one was started")


def run_session():
    act(START)
    e2e_visible_text.check_session("formula", 1)
    wait_for_name(SESSION_HEADING)
    wait_for_name("Repetarea curentă 1 din 2")
    wait_for_name(f"Se redă înregistrarea: {RECORDING_NAME}")
    _, total = elapsed_seconds()
    if total != "0:45":
        raise Failure(f"the music cycle lasts {total}, expected 0:45")
    audio_reaches_sound_server()
    wait_mpris("Playing")

    wait_elapsed_at_least(2)
    act(PAUSE)
    wait_for_name(RESUME)
    wait_mpris("Paused")
    e2e_visible_text.check_session("music", 1)
    held, _ = elapsed_seconds()
    time.sleep(3)
    if elapsed_seconds()[0] > held + 1:
        raise Failure("the music went on while paused")

    act(RESUME)
    wait_for_name(PAUSE)
    wait_mpris("Playing")
    wait_elapsed_at_least(held + 2)
    e2e_visible_text.check_session("gong", 1)

    wait_for_name("Repetarea curentă 2 din 2", timeout=SESSION_TIMEOUT)
    log("second cycle")
    wait_for_name(COMPLETE, timeout=SESSION_TIMEOUT)
    log("session complete")
    e2e_visible_text.check_complete()
    for name in (START, PAUSE, RESUME, "Oprește"):
        if find(lambda n, name=name: n == name) is not None:
            raise Failure(f"{name!r} is still offered after the session completed")


def check_preferences(path, formula_id):
    with open(path, encoding="utf-8") as f:
        stored = json.load(f)
    expected = {
        "cycle_duration_seconds": 45,
        "repetitions": 2,
        "bell_enabled": True,
        "silent_mode_enabled": False,
        "thanksgiving_formula_enabled": False,
        "is_male": True,
        "keep_screen_on": False,
    }
    wrong = {k: stored.get(k) for k, v in expected.items() if stored.get(k) != v}
    if wrong:
        raise Failure(f"preferences hold {wrong}, expected {expected}")
    if stored.get("formula_id") != formula_id:
        raise Failure(f"formula_id is {stored.get('formula_id')!r}, expected {formula_id!r}")


def preference_writes(trace):
    """How often the preferences file has been replaced so far."""
    with open(trace, encoding="utf-8", errors="replace") as f:
        return sum(1 for line in f if "rename" in line and 'preferences.json"' in line)


def close_window(title):
    """Asks the window to close as a window manager would, with WM_DELETE_WINDOW."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True,
                          check=True).stdout
    windows = [int(m.group(1), 16)
               for m in re.finditer(r'^\s*(0x[0-9a-f]+) "' + re.escape(title) + '":', tree, re.M)]
    if not windows:
        raise Failure(f"no window titled {title!r}")

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise Failure("cannot open the display")
    for window in windows:
        event = Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    # Closing the display flushes the events.
    x11.XCloseDisplay(display)


def exited(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def change_then_close(preferences, trace, pid):
    """A switch flipped just before the window closes costs one write and is kept."""
    # The completion view is left through its button, as a screen reader presses it.
    act("Înapoi")
    wait_for_name("Gong: activat. Apasă pentru a comuta.")
    before = preference_writes(trace)
    act("Gong: activat. Apasă pentru a comuta.", action="Toggle")
    close_window("Velamor")
    deadline = time.monotonic() + UI_TIMEOUT
    while not exited(pid):
        if time.monotonic() > deadline:
            raise Failure("velamor still runs after its window was closed")
        time.sleep(0.1)
    with open(preferences, encoding="utf-8") as f:
        if json.load(f).get("bell_enabled") is not False:
            raise Failure("the gong switched off just before the window closed is not stored")
    writes = preference_writes(trace) - before
    if writes != 1:
        raise Failure(f"one change of the configuration replaced the preferences {writes} times")
    log(f"the last change was written once; {preference_writes(trace)} writes in the whole run")


def main():
    preferences, trace, pid, second_instance = sys.argv[1], sys.argv[2], int(sys.argv[3]), \
        sys.argv[4:]
    started = time.monotonic()
    try:
        deadline = time.monotonic() + 60
        while application() is None:
            if time.monotonic() > deadline:
                raise Failure("velamor never appeared on the accessibility bus")
            time.sleep(0.2)
        configure()
        e2e_actions.walk_home(preferences)
        e2e_visible_text.check_home_idle()
        e2e_formula_session.check_total_follows_settings()
        e2e_formula_session.check_text_follows_voice()
        second_instance_exits(second_instance)
        formula_id = record_formula(preferences)
        e2e_file_chooser.import_through_portal(preferences)
        e2e_actions.walk_formula_screen(preferences)
        e2e_actions.walk_session_screens(preferences)
        run_session()
        check_preferences(preferences, formula_id)
        change_then_close(preferences, trace, pid)
    except Failure as e:
        log(f"FAIL: {e}")
        return 1
    log(f"passed in {time.monotonic() - started:.0f}s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
