"""End-to-end check of the import through the desktop's file chooser: test_e2e_accessibility runs
fake_file_chooser_portal.py on the session bus, the formula screen's "Importă fișier" asks it,
and the file it answers with becomes a recording of the library.

Called by e2e_accessibility_driver.py, whose helpers it uses, on the home screen once a recording
is chosen; it goes back there with the choice unchanged and one more recording in the library.
"""

import json
import os
import time

# The driver runs as the main script: its helpers, and its Failure, which it reports.
import __main__ as driver
from gi.repository import Gio, GLib

IMPORT = "Importă un fișier audio ca înregistrare"
IMPORTED = "Formula din portal"


def portal(method, parameters=None):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync("org.freedesktop.portal.Desktop", "/org/velamor/test/FakePortal",
                          "org.velamor.test.FakePortal", method, parameters, None,
                          Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()


def imported_row():
    """The imported recording's row, brought into view: the library lies below the formulas."""
    deadline = time.monotonic() + driver.UI_TIMEOUT
    while time.monotonic() < deadline:
        app = driver.application()
        node = None if app is None else next(
            (n for n in driver.all_nodes(app) if (n.name or "").startswith(f"{IMPORTED}, 0:")), None)
        if node is not None:
            return driver.focus_into_view(node.name)
        time.sleep(0.2)
    raise driver.Failure(f"no row of {IMPORTED!r} after {driver.UI_TIMEOUT}s")


def import_through_portal(preferences):
    music = os.path.join(os.environ["HOME"], "Music")
    os.makedirs(music, exist_ok=True)
    chosen = os.path.join(music, f"{IMPORTED}.wav")
    driver.write_voice(chosen)
    portal("SetAnswer", GLib.Variant("(uas)", (0, [Gio.File.new_for_path(chosen).get_uri()])))

    tile = f"FORMULĂ SPECIALĂ: {driver.RECORDING_NAME}. Apasă pentru a schimba."
    driver.act(tile)
    driver.act(IMPORT)
    row = imported_row()
    driver.log(f"imported through the portal: {row.name}")

    calls = json.loads(portal("Calls")[0])
    if [c["method"] for c in calls] != ["OpenFile"]:
        raise driver.Failure(f"the portal was asked {calls}, expected one OpenFile")
    call = calls[0]
    options = call["options"]
    expected = {"multiple": True, "current_folder": music + "\0"}
    got = {k: options.get(k) for k in expected}
    if got != expected:
        raise driver.Failure(f"OpenFile was given {got}, expected {expected}")
    filters = [name for name, _ in options.get("filters", [])]
    if filters != ["Fișiere audio", "Toate fișierele"]:
        raise driver.Failure(f"OpenFile offered the filters {filters}")
    if not call["parent_window"].startswith("x11:"):
        raise driver.Failure(f"OpenFile was over the window {call['parent_window']!r}")

    stored = [r for r in driver.stored_recordings(preferences) if r["name"] == IMPORTED]
    if len(stored) != 1:
        raise driver.Failure(f"the library holds {len(stored)} recordings named {IMPORTED!r}")
    stream, _ = driver.probe(stored[0]["filePath"])
    if (stream.get("codec_name"), stream.get("channels")) != ("aac", 1):
        raise driver.Failure(f"the imported recording is {stream}, expected mono AAC")

    driver.act("Înapoi")
    driver.wait_for_name(tile)
