"""End-to-end checks of what the home screen shows as the user changes settings and steers a
session with a spoken formula: the total after every change, and the formula's text following
the voice through pauses and resumes from the desktop's media controls.

Called by e2e_accessibility_driver.py, whose helpers it uses, on the idle home screen with the
driver's settings (45 s x 2, gong on, thanksgiving off, music on, no formula); it leaves them so.
"""

import os
import time

# The driver runs as the main script: its helpers, and its Failure, which it reports.
import __main__ as driver
import pyatspi
from gi.repository import Gio, GLib

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")

FATHER = "Dumnezeu Tatăl"
MPRIS = ("org.mpris.MediaPlayer2.velamor", "/org/mpris/MediaPlayer2",
         "org.mpris.MediaPlayer2.Player")
# The panel's content inside its 1 px border: padding, the short rule and its gap over the text.
TEXT_TOP_IN_CONTENT = 16 + 2 + 8
CONTENT_BELOW_TEXT = 8 + 2 + 16
BORDER = 1


def total(text):
    return f"Durata totală: {text}"


def toggle(label, now_on):
    state = "activat" if now_on else "dezactivat"
    driver.act(f"{label}: {state}. Apasă pentru a comuta.", action="Toggle")
    driver.wait_for_name(f"{label}: {'dezactivat' if now_on else 'activat'}. Apasă pentru a comuta.")


def check_total_follows_settings():
    """Each change shows its total at once, before any session has run."""
    driver.wait_for_name(total("1 min 44 s"))
    toggle("Formulă de mulțumire", False)
    driver.wait_for_name(total("2 min 3 s"))
    toggle("Muzică de fundal", True)
    # Silent music lasts as long.
    driver.wait_for_name(total("2 min 3 s"))
    toggle("Muzică de fundal", False)
    toggle("Formulă de mulțumire", True)
    driver.wait_for_name(total("1 min 44 s"))

    driver.act("REPETĂRI: 2×. Apasă pentru a schimba.")
    driver.act("3")
    driver.wait_for_name("REPETĂRI: 3×. Apasă pentru a schimba.")
    driver.wait_gone("Repetări")
    driver.wait_for_name(total("2 min 36 s"))
    driver.act("REPETĂRI: 3×. Apasă pentru a schimba.")
    driver.act("2")
    driver.wait_for_name(total("1 min 44 s"))
    driver.wait_gone("Repetări")

    driver.act("Durata curentă: 45 sec. Apasă pentru a schimba.")
    driver.act("2 min")
    driver.wait_for_name(total("4 min 14 s"))
    driver.wait_gone("Alege durata")
    driver.act("Durata curentă: 2 min. Apasă pentru a schimba.")
    driver.act("45 sec")
    driver.wait_for_name(total("1 min 44 s"))
    driver.wait_gone("Alege durata")

    driver.act("FORMULĂ SPECIALĂ: +. Apasă pentru a schimba.")
    driver.act(FATHER, match=lambda n: n.startswith(FATHER + ", "))
    # 2 x (52 s + 45 s + 7 s of gong)
    driver.wait_for_name(total("3 min 28 s"))
    driver.log("the total followed every change of a setting")


def mpris(method):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync(MPRIS[0], MPRIS[1], MPRIS[2], method, None, None, Gio.DBusCallFlags.NONE, 5000,
                  None)


def mpris_length():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync(MPRIS[0], MPRIS[1], "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", (MPRIS[2], "Metadata")), GLib.VariantType("(v)"),
                          Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]["mpris:length"] / 1e6


def extents(node):
    return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


class FormulaText:
    """The scrolled text as a screen reader finds it: its node and the panel's."""

    def __init__(self, text):
        self.text = driver.wait_for("the formula's text",
                                    lambda n: n.startswith(text[:40]) and len(n) > 40)
        self.panel = driver.wait_for_name(f"Textul formulei: {FATHER}")

    def offset(self):
        """How far the text has scrolled up into its panel, in pixels."""
        return extents(self.panel).y + BORDER + TEXT_TOP_IN_CONTENT - extents(self.text).y

    def range(self):
        content = TEXT_TOP_IN_CONTENT + extents(self.text).height + CONTENT_BELOW_TEXT
        return content - (extents(self.panel).height - 2 * BORDER)


def check_paced(text, length):
    """The text has gone as far through its range as the voice through its length."""
    voice = driver.mpris_position() / length
    shown = text.offset() / text.range()
    if abs(shown - voice) > 0.04:
        raise driver.Failure(f"the text is {shown:.1%} through, the voice {voice:.1%}")
    return shown, voice


def check_moves(text, seconds=1.5):
    before = text.offset()
    time.sleep(seconds)
    after = text.offset()
    if after <= before:
        raise driver.Failure(f"the text stood at {before} px while the voice played")
    return after - before


def check_text_follows_voice():
    """Pauses and resumes from the media controls: the text holds with the voice and goes on
    with it, each time."""
    with open(os.path.join(ASSETS, "texts", "formula1_male.txt"), encoding="utf-8") as f:
        spoken = f.read().strip()
    driver.act(driver.START)
    driver.wait_for_name(driver.SESSION_HEADING)
    driver.wait_mpris("Playing")
    text = FormulaText(spoken)
    length = mpris_length()
    if text.range() <= 0:
        raise driver.Failure("the formula's text fits its panel: nothing would scroll")
    moved = check_moves(text)
    driver.log(f"the text scrolls: {moved} px in 1.5 s of {text.range()} px in {length:.1f} s")
    for round_ in range(1, 4):
        mpris("Pause")
        driver.wait_mpris("Paused")
        driver.wait_for_name(driver.RESUME)
        held = text.offset()
        time.sleep(1)
        if text.offset() != held:
            raise driver.Failure(f"the text moved from {held} px while paused")
        mpris("Play")
        driver.wait_mpris("Playing")
        driver.wait_for_name(driver.PAUSE)
        moved = check_moves(text)
        shown, voice = check_paced(text, length)
        driver.log(f"resume {round_}: the text moved {moved} px; {shown:.1%} through, "
                   f"the voice {voice:.1%}")
    driver.act("Oprește")
    driver.wait_for_name(driver.HOME_HEADING)
    driver.act(f"FORMULĂ SPECIALĂ: {FATHER}. Apasă pentru a schimba.")
    driver.act(driver.NO_FORMULA)
    driver.wait_for_name(driver.FORMULA_TILE)
    driver.wait_for_name(total("1 min 44 s"))
