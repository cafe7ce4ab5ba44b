"""What a screen reader hears of the screens the end-to-end run passes through: each text a
screen shows must be said by a node the accessibility tree shows on it (its name, its
description or, for a text field, its text).

AT-SPI does not show Qt's Text items, so the texts a screen shows are worked out here from what
the program was told and what it reports elsewhere, never from the tree: the settings and the
recordings it stored, the shipped gong's length, the media session's phase and position, and
the clock ("Se încheie la HH:MM" is now plus what is left of the session). The Qt Quick tests
walk every Text item of each screen (SpokenTextGuard); this shows that the real program, through
the real bridge, gives a screen reader the texts of the screens a user goes through.

Called by e2e_accessibility_driver.py, whose helpers it uses.
"""

import datetime
import json
import os
import re
import subprocess
import sys
import time

# The driver runs as the main script: its helpers, and its Failure, which it reports.
import __main__ as driver
import pyatspi
from gi.repository import Gio, GLib

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
MPRIS = ("org.mpris.MediaPlayer2.velamor", "/org/mpris/MediaPlayer2",
         "org.mpris.MediaPlayer2.Player")
# The chips of the cycle length, as the time display shows the one chosen.
CYCLE_LABELS = {45: "45 sec", 60: "1 min", 90: "1 m 30 s", 120: "2 min", 180: "3 min"}
MAX_RECORDING = "1:00"
# The end time is given to the minute, at most a second late, from a position the media session
# reports to the tenth of a second.
END_TIME_SLACK = 2.0


def words(text):
    """Words and numbers, a clock time or a decimal being one number."""
    return re.findall(r"[^\W_]+(?:[:.,]\d+)*", text.casefold())


def says(spoken, shown):
    """Whether `spoken` says `shown`: every word and number in the order shown, the symbols
    between them ("/", "×") free to be spoken as words; the parts of a list ("a · b") in any
    order; a text of symbols only as it is. The Qt Quick tests' SpokenTextGuard holds the same
    rule."""
    spoken_words = words(spoken)

    def says_part(part):
        shown_words = words(part)
        if not shown_words:
            return " ".join(part.split()).casefold() in " ".join(spoken.split()).casefold()
        rest = iter(spoken_words)
        return all(word in rest for word in shown_words)

    parts = [p for p in shown.split("·") if p]
    return bool(parts) and all(says_part(p) for p in parts)


def scrolled_away(node, window):
    """Whether a node that Qt reports as not showing lies outside the window, where scrolling
    put it: Qt says the same of a hidden item, but that one has no place on the screen."""
    try:
        place = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:
        return False
    return (place.width > 0 and place.height > 0
            and (place.x >= window.x + window.width or place.x + place.width <= window.x
                 or place.y >= window.y + window.height or place.y + place.height <= window.y))


def spoken_on_screen():
    """What each node a user can reach on the screen says: those shown, and those a scroll
    brings into view."""
    app = driver.application()
    window = app.getChildAtIndex(0).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    spoken = []
    for node in driver.all_nodes(app):
        try:
            if not (node.getState().contains(pyatspi.STATE_VISIBLE)
                    or scrolled_away(node, window)):
                continue
            said = [node.name or "", node.description or ""]
            if node.getState().contains(pyatspi.STATE_EDITABLE):
                text = node.queryText()
                said.append(text.getText(0, text.characterCount))
            spoken.extend(s for s in said if s)
        except GLib.GError:
            # A node that went away while we walked the tree.
            continue
    return spoken


class OneOf:
    """A text shown that is one of a few, when the check cannot know which to the second."""

    def __init__(self, texts):
        self.texts = sorted(set(texts))

    def __repr__(self):
        return " or ".join(repr(t) for t in self.texts)

    def heard_in(self, spoken, walk):
        return any(says(s, t) for s in spoken for t in self.texts)


class Pattern:
    """A text shown that changes faster than the tree can be read, by its form."""

    def __init__(self, pattern):
        self.pattern = re.compile(pattern)

    def __repr__(self):
        return f"/{self.pattern.pattern}/"

    def heard_in(self, spoken, walk):
        return any(self.pattern.search(s) for s in spoken)


class EndTime:
    """"Se încheie la HH:MM" for a session with `left` seconds to go when the tree is read: the
    minute of the clock then plus that, give or take the slack."""

    def __init__(self, left):
        self.left = left
        self.texts = []

    def __repr__(self):
        return f"the end time ({' or '.join(self.texts)}, {self.left:.1f} s left)"

    def heard_in(self, spoken, walk):
        earliest, latest = (t + self.left for t in walk)
        minute = int((earliest - END_TIME_SLACK) // 60)
        self.texts = [datetime.datetime.fromtimestamp(m * 60).strftime("Se încheie la %H:%M")
                      for m in range(minute, int((latest + END_TIME_SLACK) // 60) + 1)]
        return any(says(s, t) for s in spoken for t in self.texts)


def heard_in(shown, spoken, walk):
    if isinstance(shown, str):
        return any(says(s, shown) for s in spoken)
    return shown.heard_in(spoken, walk)


def check(screen, shown):
    """Every text in `shown` is said on the screen."""
    begun = time.time()
    spoken = spoken_on_screen()
    walk = (begun, time.time())
    unheard = [t for t in shown if not heard_in(t, spoken, walk)]
    if unheard:
        raise driver.Failure(f"{screen}: a screen reader hears nothing of {unheard} shown there; "
                             f"it hears {spoken}")
    driver.log(f"{screen}: the {len(shown)} texts shown are heard")


def stored():
    """The settings and the recordings the program stored (the driver's first argument)."""
    with open(sys.argv[1], encoding="utf-8") as f:
        preferences = json.load(f)
    preferences["custom_recordings"] = json.loads(preferences.get("custom_recordings", "[]"))
    return preferences


def gong_seconds():
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                          "csv=p=0", os.path.join(ASSETS, "audio", "gong.mp3")],
                         capture_output=True, text=True, check=True)
    return float(out.stdout)


def clock(seconds):
    seconds = int(seconds)
    return f"{seconds // 60}:{seconds % 60:02d}"


def long_duration(seconds):
    minutes, rest = divmod(int(seconds), 60)
    return " ".join(part for part in (f"{minutes} min" if minutes else "",
                                      f"{rest} s" if rest else "") if part) or "0 min"


class Session:
    """The session the stored settings make: its recording, its lengths in seconds."""

    def __init__(self):
        settings = stored()
        self.repetitions = settings["repetitions"]
        self.cycle = settings["cycle_duration_seconds"]
        self.gong = gong_seconds() if settings["bell_enabled"] else 0.0
        if settings.get("thanksgiving_formula_enabled"):
            raise driver.Failure("the texts are worked out for sessions without thanksgiving")
        recording = next((r for r in settings["custom_recordings"]
                          if r["id"] == settings.get("formula_id")), None)
        if settings.get("formula_id") and recording is None:
            raise driver.Failure("the texts are worked out for no formula or a recording")
        self.recording = recording["name"] if recording else None
        self.formula = recording["durationMs"] / 1000 if recording else 0.0

    def whole_cycle(self):
        return self.formula + self.cycle + self.gong

    def left(self, phase, cycle, sound_left):
        """What is left of the session from a moment when the current sound has `sound_left`."""
        after = {"formula": self.cycle + self.gong, "music": self.gong, "gong": 0.0}[phase]
        return sound_left + after + (self.repetitions - cycle) * self.whole_cycle()


def check_home_idle():
    """The home screen before a session, with the stored settings."""
    session = Session()
    check("the idle home screen", [
        "VELAMOR", CYCLE_LABELS[session.cycle], "APASĂ PENTRU A SCHIMBA",
        "REPETĂRI", f"{session.repetitions}×", "FORMULĂ SPECIALĂ", session.recording or "+",
        f"Durata totală: {long_duration(session.repetitions * session.whole_cycle())}",
        "Gong", "Muzică de fundal", "Formulă de mulțumire", "Jurnal",
    ])


def check_formula_screen():
    """The formula screen once it has slid over the home screen, before a recording is made."""
    driver.wait_gone(driver.HOME_HEADING)
    shown = ["Formulă", "Fără formulă", "Doar muzica de binecuvântare", "Dumnezeu Tatăl",
             "ÎNREGISTRĂRILE MELE", "Importă fișier", "Nou", "Sunt:", "Bărbat", "Femeie",
             "Formulele sunt adaptate la genul\ncelui/celei care face binecuvântarea"]
    recordings = stored()["custom_recordings"]
    if recordings:
        shown += [r["name"] for r in recordings]
    else:
        shown.append('Nici o înregistrare. Apasă "+ Nou" pentru a înregistra o formulă.')
    check("the formula screen", shown)


def check_recording_sheet(view):
    """The recording sheet: "ready", "recorder" (held paused so that its time stands still,
    and recording again after) or "naming" with the name it proposes."""
    if view == "ready":
        check("the recording sheet, ready", [
            "Înregistrare nouă",
            f"Înregistrează propria formulă de binecuvântare (maxim {MAX_RECORDING}).",
            "Anulează", "Începe"])
    elif view == "recorder":
        driver.act("Pauză")
        driver.wait_for_name("Continuă")
        check("the recording sheet, paused", [
            "Înregistrare", Pattern(r"^\d:\d\d$"), Pattern(r"^Maxim \d:\d\d rămas$"), "Pauză",
            "Anulează", "Continuă"])
        driver.act("Continuă")
        driver.wait_for_name("Se înregistrează...")
    else:
        name = f"Înregistrare {len(stored()['custom_recordings']) + 1}"
        check("the recording sheet, naming", [
            "Denumește înregistrarea", name, f"{len(name)}/50", "Anulează", "Salvează"])


def mpris_call(method):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync(MPRIS[0], MPRIS[1], MPRIS[2], method, None, None, Gio.DBusCallFlags.NONE, 5000,
                  None)


def mpris_get(name):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync(MPRIS[0], MPRIS[1], "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", (MPRIS[2], name)), GLib.VariantType("(v)"),
                          Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


def media_state():
    """The session as the media session reports it: its status text, the current sound's
    length and position in seconds, and whether it plays."""
    metadata = mpris_get("Metadata")
    return (metadata.get("xesam:album", ""), metadata.get("mpris:length", 0) / 1e6,
            mpris_get("Position") / 1e6, mpris_get("PlaybackStatus"))


def wait_for_media(description, condition):
    deadline = time.monotonic() + driver.SESSION_TIMEOUT
    while not condition(*media_state()):
        if time.monotonic() > deadline:
            raise driver.Failure(f"the session never reached {description}")
        time.sleep(0.05)


def hold(session, phase, cycle):
    """Waits for the phase of the cycle and holds the session paused in it. Returns whether it
    played, the seconds left of the current sound, and the progress texts it may show.

    The media session names the recording while it is spoken, and the cycle during its music
    and gong; the gong shows as the cycle it closes, complete, so the music's position stands
    still at its end while the gong sounds."""
    recording = f"Înregistrare: {session.recording}"
    cycle_status = (f"Ciclu {cycle} din {session.repetitions}" if session.repetitions > 1
                    else "Sesiune de binecuvântare")
    if phase == "formula":
        wait_for_media("the recording", lambda status, *_: status == recording)
        was_playing = media_state()[3] == "Playing"
        if was_playing:
            mpris_call("Pause")
            driver.wait_mpris("Paused")
        status, length, position, _ = media_state()
        if status != recording:
            raise driver.Failure("the recording ended before it could be held")
        return was_playing, length - position, []
    if phase == "music":
        wait_for_media(f"the music of cycle {cycle}",
                       lambda status, length, position, _: status == cycle_status
                       and length - position > 1)
        was_playing = media_state()[3] == "Playing"
        if was_playing:
            mpris_call("Pause")
            driver.wait_mpris("Paused")
        _, length, position, _ = media_state()
        # The position shown is the one published last, up to a tenth of a second before.
        return was_playing, length - position, [
            f"{clock(p)} / {clock(length)}" for p in (position - 0.1, position)]
    wait_for_media(f"the end of the music of cycle {cycle}",
                   lambda status, length, position, _: status == cycle_status
                   and length - position < 0.5)
    # The music's position, published every tenth of a second while it plays, stands still
    # once the gong has taken over.
    deadline = time.monotonic() + driver.UI_TIMEOUT
    last = media_state()[2]
    while True:
        time.sleep(0.25)
        status, _, position, _ = media_state()
        if status != cycle_status or time.monotonic() > deadline:
            raise driver.Failure(f"no gong followed the music of cycle {cycle}")
        if position == last:
            break
        last = position
    began = time.monotonic() - 0.35
    mpris_call("Pause")
    driver.wait_mpris("Paused")
    sounded = time.monotonic() - began
    if media_state()[0] != cycle_status:
        raise driver.Failure(f"the gong of cycle {cycle} ended before it could be held")
    # The gong shows as the cycle it closes, complete.
    return True, session.gong - sounded, [f"{clock(session.cycle)} / {clock(session.cycle)}"]


def check_session(phase, cycle):
    """Waits for the phase ("formula", "music" or "gong") of the cycle, holds the session paused
    in it so that what the screen shows stands still, checks it, and lets it play on if it
    played."""
    session = Session()
    was_playing, sound_left, progress = hold(session, phase, cycle)
    shown = ["VELAMOR", f"{cycle} / {session.repetitions}", "REPETAREA CURENTĂ",
             EndTime(session.left(phase, cycle, sound_left))]
    if phase == "formula":
        shown += ["Se redă formula...", session.recording, "Se redă înregistrarea personală..."]
    else:
        shown.append(OneOf(progress))
    check(f"the session, {phase} of cycle {cycle}", shown)
    if was_playing:
        mpris_call("Play")
        driver.wait_mpris("Playing")


def check_complete():
    """The view that closes a session: its title, what was done, the way back."""
    session = Session()
    minutes, seconds = divmod(session.cycle, 60)
    cycle = (f"{seconds}s" if not minutes else f"{minutes} min" if not seconds
             else f"{minutes}:{seconds:02d}")
    repetitions = "repetare" if session.repetitions == 1 else "repetări"
    check("the completed session", [
        "Sesiune completă", f"{session.repetitions} {repetitions} × {cycle}", "Înapoi"])
