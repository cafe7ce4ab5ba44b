"""Every control a screen reader reaches, it can operate: on each screen, every push button, menu
item, check box, radio button, toggle button and list item offers an action that activates it,
and doing that action through AT-SPI does what the control's label says (the view changes, a
dialog opens, a value toggles). Only a check box or a toggle button offers Toggle, and there Toggle
and Press both switch it; a button's first activating action is Press. Every other action a
control offers does what it is named for too (SetFocus focuses it).

Called by e2e_accessibility_driver.py, whose helpers it uses, at the points where the screens
exist. Each walk leaves the program as it found it: what it switches it switches back, what it
chooses it chooses back, it leaves dialogs with their cancel; only the recordings it makes itself
it deletes, and it clears the journal of the sessions it ran.
"""

import json
import os
import re
import subprocess
import tempfile
import time

# The driver runs as the main script: its helpers, and its Failure, which it reports.
import __main__ as driver
import pyatspi
from e2e_file_chooser import portal
from gi.repository import GLib

CONTROL_ROLES = {"push button", "menu item", "check box", "radio button", "toggle button",
                 "list item"}
# What Qt calls a switch is a check box to a screen reader.
TOGGLE_ROLES = {"check box", "toggle button"}
ACTIVATING = ("Press", "Toggle")
# Layers a screen reader finds above the window's content, each a screen of its own.
POPUP_ROLES = {"dialog", "popup menu"}

HOME = "Velamor - aplicație pentru velamor"
SESSION = "Velamor - sesiune în desfășurare"
FORMULA_SCREEN = "Formulă"
# The journal's list of sessions: the home screen has a button named "Jurnal" too.
JOURNAL = "Sesiuni"
DURATION_SHEET = "Alege durata"
REPETITIONS_SHEET = "Repetări"
CUSTOM_REPETITIONS = "Alege repetările"
REMINDER_SHEET = "Amintire"
# The run has no systemd user manager: the reminder cannot be turned on, and says why.
NO_SCHEDULER = "Amintirea zilnică are nevoie de systemd, care nu rulează aici."
CLEAR = "Ștergi jurnalul?"
NEW_RECORDING = "Adaugă înregistrare nouă"
# The recording the walk makes, renames and deletes; of the others' dialogs it only backs out.
PROBE = "Probă"
PROBE_RENAMED = "Probă redenumită"
# What the theme selector starts with when no preset was ever chosen.
DEFAULT_PRESET = "Mov"
POLL = 0.1


def wait_until(what, condition, timeout=None):
    # The driver imports this module before it defines its timeouts.
    timeout = timeout or driver.UI_TIMEOUT
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            if condition():
                return
        except GLib.GError:
            # A node that went away while the condition read it.
            pass
        time.sleep(POLL)
    raise driver.Failure(f"timed out after {timeout}s waiting until {what}; on screen: "
                         f"{driver.labels()}")


def action_names(node):
    try:
        actions = node.queryAction()
    except NotImplementedError:
        return []
    return [actions.getName(i) for i in range(actions.nActions)]


def perform(node, action):
    names = action_names(node)
    if action not in names:
        raise driver.Failure(f"{node.name!r} ({node.getRoleName()}) offers {names}, not {action}")
    driver.log(f"{action}: {node.name}")
    if not node.queryAction().doAction(names.index(action)):
        raise driver.Failure(f"{action} on {node.name!r} was refused")


def has(node, state):
    return node.getState().contains(state)


def base_name(name):
    """A control's name without what says it is the chosen one, which moves as the walk chooses."""
    return re.sub(r", selectat(: \d+)?$", "", name)


def window():
    app = driver.application()
    frame = next((app.getChildAtIndex(i) for i in range(app.childCount)
                  if app.getChildAtIndex(i).getRoleName() == "frame"), None)
    if frame is None:
        raise driver.Failure("the program shows no window")
    return frame


def laid_out(node):
    """On screen, or scrolled out of view: Qt tells such a node neither visible nor showing, but
    it has a place, where a hidden one has none."""
    if has(node, pyatspi.STATE_VISIBLE):
        return True
    try:
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:
        return False
    return extents.width > 0 and extents.height > 0


def nodes_under(root, keep, within_popups):
    """The laid-out nodes under root that `keep` accepts, in the order a screen reader reads
    them; without within_popups, not those of a popup above root."""
    found = []
    stack = [root]
    while stack:
        node = stack.pop()
        try:
            if node is None:
                continue
            if node is not root and not within_popups and node.getRoleName() in POPUP_ROLES:
                continue
            if keep(node) and laid_out(node):
                found.append(node)
            stack.extend(reversed([node.getChildAtIndex(i) for i in range(node.childCount)]))
        except GLib.GError:
            # A node that went away while we walked the tree.
            continue
    return found


def visible_nodes(root, role, within_popups=True):
    return nodes_under(root, lambda n: n.getRoleName() == role, within_popups)


def page():
    """The screen on top of the window's page stack: the home page or a page pushed on it."""
    pages = visible_nodes(window(), "page tab", within_popups=False)
    return pages[-1] if pages else window()


def popup(role="dialog", showing=None):
    """The popup open on top; with `showing`, the one that shows a node of that name (one that
    is closing may still be on screen)."""
    popups = [p for p in visible_nodes(window(), role) if has(p, pyatspi.STATE_SHOWING)]
    if showing is not None:
        popups = [p for p in popups
                  if any(n.name == showing for n in driver.nodes(p) if n is not None)]
    if not popups:
        raise driver.Failure(f"no {role} showing {showing!r} is open; on screen: "
                             f"{driver.labels()}")
    return popups[-1]


def controls(layer):
    """The controls of a layer, without those of a popup above it."""
    return nodes_under(layer, lambda n: n.getRoleName() in CONTROL_ROLES, within_popups=False)


def control(layer, name, occurrence=0):
    matches = [n for n in controls(layer) if base_name(n.name) == base_name(name)]
    if len(matches) <= occurrence:
        raise driver.Failure(f"no control {name!r} on screen; there are "
                             f"{[n.name for n in controls(layer)]}")
    return matches[occurrence]


def press(layer, name):
    perform(control(layer, name), "Press")


def checked(node):
    return has(node, pyatspi.STATE_CHECKED)


def check_actions(node, screen):
    """What a control offers: an activating action first of all, Toggle only on a toggle, and
    SetFocus, where offered, focusing it."""
    role = node.getRoleName()
    names = action_names(node)
    what = f"on {screen}, {node.name!r} ({role}) offers {names}"
    activating = [a for a in names if a in ACTIVATING]
    if not activating:
        raise driver.Failure(f"{what}: nothing that activates it")
    if role in TOGGLE_ROLES:
        if activating[0] != "Toggle":
            raise driver.Failure(f"{what}: a toggle whose first action is not Toggle")
    elif "Toggle" in names:
        raise driver.Failure(f"{what}: Toggle, but it is no toggle")
    # A disabled control takes no focus, and answers nothing (does_nothing checks that).
    if "SetFocus" in names and has(node, pyatspi.STATE_ENABLED):
        perform(node, "SetFocus")
        wait_until(f"SetFocus focused {node.name!r}", lambda: has(node, pyatspi.STATE_FOCUSED))


def walk(screen, layer, effects, last=(), among=lambda name: True):
    """Checks and operates every control on a screen. `layer` finds the screen's layer, and
    `among` tells its controls from others there; `effects` maps a pattern of control names
    (without what says which is chosen) to what operating such a control must do, each leaving
    the screen as it found it; the controls
    matching a pattern in `last` go last, as they change what the others would find. Every
    control needs an effect and every effect a control, so that neither a new control nor a lost
    one goes unnoticed."""
    names = [n.name for n in controls(layer()) if among(n.name)]
    driver.log(f"walking {screen}: {names}")

    def effect_for(name):
        return next(((p, e) for p, e in effects.items() if re.fullmatch(p, base_name(name))),
                    (None, None))

    unknown = [n for n in names if effect_for(n)[0] is None]
    if unknown:
        raise driver.Failure(f"on {screen}, nothing says what these controls should do: {unknown}")
    # Controls of the same name are told apart by their order.
    seen = {}
    keyed = []
    for name in names:
        keyed.append((name, seen.get(base_name(name), 0)))
        seen[base_name(name)] = keyed[-1][1] + 1
    keyed.sort(key=lambda k: any(re.fullmatch(p, base_name(k[0])) for p in last))
    used = set()
    for name, occurrence in keyed:
        node = control(layer(), name, occurrence)
        check_actions(node, screen)
        pattern, effect = effect_for(node.name)
        if effect is None:
            raise driver.Failure(f"on {screen}, {name!r} became {node.name!r}, which does nothing")
        used.add(pattern)
        effect(node)
    if set(effects) - used:
        raise driver.Failure(f"on {screen}, no control for {sorted(set(effects) - used)}")


def expect_controls(screen, layer, names):
    """The controls of a screen that has one fixed set, checked as walk() checks them."""
    nodes = controls(layer)
    if sorted(n.name for n in nodes) != sorted(names):
        raise driver.Failure(f"on {screen}, the controls are {[n.name for n in nodes]}, "
                             f"expected {names}")
    for node in nodes:
        check_actions(node, screen)


# What operating a control must do.

def toggles(node):
    """Toggle and Press each switch it, and its label and checked state follow; each is done
    twice, so that it ends as it was."""
    for action in dict.fromkeys(a for a in action_names(node) if a in ACTIVATING):
        for _ in range(2):
            name, state = node.name, checked(node)
            perform(node, action)
            wait_until(f"{action} switched {name!r}",
                       lambda: checked(node) != state and node.name != name)


def opens(shown, then):
    """Pressing it shows `shown`, a layer over the screen or a screen of its own; then() walks
    what it shows and comes back to where the walk was."""
    def effect(node):
        perform(node, "Press")
        driver.wait_for_name(shown)
        then()
    return effect


def does_nothing(node):
    """A disabled control: pressing it changes nothing, neither on screen nor outside (the
    desktop's file chooser)."""
    if has(node, pyatspi.STATE_ENABLED):
        raise driver.Failure(f"{node.name!r} is enabled, yet expected to do nothing")
    before = driver.labels(), portal_calls()
    perform(node, "Press")
    # Long enough for anything it would open to show.
    time.sleep(1)
    if (driver.labels(), portal_calls()) != before:
        raise driver.Failure(f"pressing the disabled {node.name!r} did something")


def closes(layer, cancel="Anulează"):
    """Leaves the dialog `layer` through its cancel button."""
    press(layer, cancel)
    wait_until("the dialog closed", lambda: not has(layer, pyatspi.STATE_SHOWING))


def portal_calls():
    """What the desktop's file chooser (the run's fake portal) was asked so far."""
    return [c["method"] for c in json.loads(portal("Calls")[0])]


def asks_the_desktop(method):
    """Pressing it asks the desktop's file chooser for `method`; the chooser is cancelled, which
    changes nothing."""
    def effect(node):
        portal("SetAnswer", GLib.Variant("(uas)", (1, [])))
        asked = len(portal_calls())
        before = driver.labels()
        perform(node, "Press")
        wait_until(f"the desktop's file chooser was asked to {method}",
                   lambda: portal_calls()[asked:] == [method])
        wait_until("the cancelled chooser left the screen as it was",
                   lambda: driver.labels() == before)
    return effect


def preferences_of(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def tile(prefix):
    return driver.wait_for(f"the {prefix} tile", lambda n: n.startswith(prefix + ": "))


def tile_value(prefix):
    """What a home tile shows: "FORMULĂ SPECIALĂ: +. Apasă..." -> "+"."""
    # A long title is broken over two lines on the tile, and so in its name.
    name = " ".join(tile(prefix).name.split())
    value = re.fullmatch(re.escape(prefix) + r": (.*)\. Apasă pentru a schimba\.", name)
    if value is None:
        raise driver.Failure(f"the {prefix} tile reads {name!r}")
    return value.group(1)


def opener(prefix, shown):
    """Opens what the home tile whose label starts with `prefix` opens."""
    def reopen():
        perform(tile(prefix), "Press")
        driver.wait_for_name(shown)
    return reopen


def home():
    driver.wait_for_name(HOME)


# The idle home screen.

def walk_home(preferences):
    """The idle home screen, every picker and the theme selector it opens, and the journal,
    whose buttons do nothing while it is empty."""
    home()
    walk("the home screen", window, {
        r"Jurnal": opens(JOURNAL, lambda: walk_journal(sessions=False)),
        r"Amintire zilnică, oprită": opens(REMINDER_SHEET, walk_reminder),
        r"Durata curentă: .*": opens(DURATION_SHEET, walk_duration_picker),
        r"REPETĂRI: .*": opens(REPETITIONS_SHEET, walk_repetitions_picker),
        r"FORMULĂ SPECIALĂ: .*": opens(FORMULA_SCREEN, back_home),
        r"(Gong|Muzică de fundal|Formulă de mulțumire): .*": toggles,
        r"Pornește binecuvântarea": opens(SESSION, stop_session),
        r"Selector culoare temă": lambda node: walk_theme_selector(preferences),
        r"Menține ecranul activ: .*": toggles,
    })
    home()


def walk_reminder():
    """Each day's chip switches that day and back; the switch, with no scheduler to ring it,
    stays off and says why; "Gata" closes the sheet."""
    def switches_day(node):
        for _ in range(2):
            name = node.name
            perform(node, "Press")
            wait_until(f"Press switched {name!r}", lambda: node.name != name)

    def refused(node):
        for action in dict.fromkeys(a for a in action_names(node) if a in ACTIVATING):
            state = checked(node)
            perform(node, action)
            driver.wait_for_name(NO_SCHEDULER)
            if checked(node) != state:
                raise driver.Failure(f"{action} turned on a reminder nothing can ring")

    def closes_sheet(node):
        perform(node, "Press")
        driver.wait_gone(REMINDER_SHEET)

    walk("the reminder sheet", lambda: popup(showing=REMINDER_SHEET), {
        r"Amintire zilnică: .*": refused,
        r"Luni|Marți|Miercuri|Joi|Vineri|Sâmbătă|Duminică": switches_day,
        r"Gata": closes_sheet,
    }, last=(r"Gata",))


def back_home():
    press(page(), "Înapoi")
    home()


def stop_session():
    press(window(), "Oprește")
    home()
    driver.wait_mpris("Stopped")


def walk_duration_picker():
    """Each chip sets the duration the tile shows and closes the sheet; the walk ends on the
    duration it started with."""
    original = tile_value("Durata curentă")
    reopen = opener("Durata curentă", DURATION_SHEET)

    def sets_duration(node):
        label = base_name(node.name)
        perform(node, "Press")
        driver.wait_gone(DURATION_SHEET)
        if tile_value("Durata curentă") != label:
            raise driver.Failure(f"the chip {label!r} set {tile_value('Durata curentă')!r}")
        reopen()

    walk("the duration picker", lambda: popup(showing=DURATION_SHEET), {r".+": sets_duration})
    press(popup(showing=DURATION_SHEET), original)
    driver.wait_gone(DURATION_SHEET)


def walk_repetitions_picker():
    """Each chip sets the count the tile shows and closes the sheet; "Personalizat" opens the
    dialog for any other count. The walk ends on the count it started with."""
    original = tile_value("REPETĂRI")
    reopen = opener("REPETĂRI", REPETITIONS_SHEET)

    def sets_count(node):
        count = base_name(node.name)
        perform(node, "Press")
        driver.wait_gone(REPETITIONS_SHEET)
        if tile_value("REPETĂRI") != count + "×":
            raise driver.Failure(f"the chip {count!r} set {tile('REPETĂRI').name!r}")
        reopen()

    def custom(node):
        perform(node, "Press")
        driver.wait_for_name(CUSTOM_REPETITIONS)
        walk_custom_repetitions()
        reopen()

    walk("the repetitions picker", lambda: popup(showing=REPETITIONS_SHEET),
         {r"\d+": sets_count, r"Personalizat": custom})
    press(popup(showing=REPETITIONS_SHEET), original.rstrip("×"))
    driver.wait_gone(REPETITIONS_SHEET)


def walk_custom_repetitions():
    """Each count of the wheel becomes the chosen one when pressed; "Anulează" closes the
    dialog and keeps the count, "Confirmă selecția" closes it and sets the count chosen. Leaves
    the dialog closed, the count set to one the wheel offered."""
    before = tile_value("REPETĂRI")

    def wheel_dialog():
        return popup(showing=CUSTOM_REPETITIONS)

    def settled():
        """The wheel turns to the count set as it opens; its counts are those around it after."""
        counts = []

        def still():
            now = [(n.name, has(n, pyatspi.STATE_SELECTED))
                   for n in visible_nodes(wheel_dialog(), "list item")]
            steady = [now] == counts and any(selected for _, selected in now)
            counts[:] = [now]
            return steady

        wait_until("the wheel stood still", still)

    def reopen():
        perform(tile("REPETĂRI"), "Press")
        driver.wait_for_name(REPETITIONS_SHEET)
        press(popup(showing=REPETITIONS_SHEET), "Personalizat")
        driver.wait_for_name(CUSTOM_REPETITIONS)
        settled()

    def picks(node):
        perform(node, "Press")
        wait_until(f"{node.name!r} is the chosen count", lambda: has(node, pyatspi.STATE_SELECTED))

    def cancels(node):
        perform(node, "Press")
        driver.wait_gone(CUSTOM_REPETITIONS)
        if tile_value("REPETĂRI") != before:
            raise driver.Failure(f"cancelling the custom count changed {before!r}")
        reopen()

    def confirms(node):
        # The wheel opens on the count set; another one is chosen first.
        other = next(n for n in visible_nodes(wheel_dialog(), "list item")
                     if not has(n, pyatspi.STATE_SELECTED))
        count = other.name
        picks(other)
        perform(node, "Press")
        driver.wait_gone(CUSTOM_REPETITIONS)
        if tile_value("REPETĂRI") != count + "×":
            raise driver.Failure(f"confirming {count} set {tile('REPETĂRI').name!r}")

    settled()
    walk("the custom repetitions dialog", wheel_dialog,
         {r"\d+": picks, r"Anulează": cancels, r"Confirmă selecția": confirms},
         last=(r"Anulează", r"Confirmă selecția"))


def walk_theme_selector(preferences, every_colour=True):
    """The brush opens the palette; each colour becomes the stored theme and closes the palette;
    the brush closes it again. Without every_colour, the colours are only checked for what they
    offer. The theme ends as it started."""
    original = preferences_of(preferences).get("theme_preset_id")
    outside = {n.name for n in controls(window())}
    stored = {}

    def colours():
        return [n for n in controls(window()) if n.name not in outside]

    def toggle_palette(opened):
        perform(control(window(), "Selector culoare temă"), "Press")
        wait_until("the palette " + ("opened" if opened else "closed"),
                   lambda: bool(colours()) == opened)

    def chooses(node):
        name = node.name
        perform(node, "Press")
        wait_until(f"{name} closed the palette", lambda: not colours())
        wait_until(f"{name} became the theme",
                   lambda: preferences_of(preferences).get("theme_preset_id")
                   not in (*stored.values(), None))
        stored[name] = preferences_of(preferences)["theme_preset_id"]
        toggle_palette(True)

    toggle_palette(True)
    if not every_colour:
        expect_controls("the theme selector", window(), [*outside, *(n.name for n in colours())])
        toggle_palette(False)
        return
    walk("the theme selector", window, {r".+": chooses}, among=lambda name: name not in outside)
    # The palette is open; the colour the theme started with closes it.
    keep = next((name for name, id_ in stored.items() if id_ == original), DEFAULT_PRESET)
    press(window(), keep)
    wait_until("the palette closed", lambda: not colours())


# The journal.

def walk_journal(sessions):
    """The journal's back arrow, its sessions (pressing one makes it the current one) and its
    buttons, which do nothing while it is empty; with sessions, "Exportă CSV" asks the desktop's
    file chooser where to save, and "Șterge jurnalul" asks whether to clear the journal, where
    "Anulează" keeps the sessions and "Șterge" clears them. Leaves for the home screen."""
    empty = driver.find(lambda n: n == "Nicio sesiune încă.") is not None
    if empty == sessions:
        raise driver.Failure(f"the journal is {'empty' if empty else 'not empty'}")

    def reopen():
        press(window(), "Jurnal")
        driver.wait_for_name(JOURNAL)

    def current(node):
        # SetFocus made it the current one already: the focus goes elsewhere first.
        perform(control(page(), "Înapoi"), "SetFocus")
        wait_until(f"{node.name!r} is no longer current",
                   lambda: not has(node, pyatspi.STATE_FOCUSED))
        perform(node, "Press")
        wait_until(f"{node.name!r} is the current session",
                   lambda: has(node, pyatspi.STATE_FOCUSED))

    def clears(node):
        perform(node, "Press")
        driver.wait_for_name(CLEAR)
        expect_controls("the question whether to clear the journal", popup(showing=CLEAR),
                        ["Anulează", "Șterge"])
        closes(popup(showing=CLEAR))
        if driver.find(lambda n: n == "Nicio sesiune încă.") is not None:
            raise driver.Failure("cancelling the question cleared the journal")
        perform(node, "Press")
        driver.wait_for_name(CLEAR)
        press(popup(showing=CLEAR), "Șterge")
        driver.wait_for_name("Nicio sesiune încă.")

    effects = {r"Înapoi": opens(HOME, reopen)}
    if sessions:
        effects.update({r"Exportă CSV": asks_the_desktop("SaveFile"), r"Șterge jurnalul": clears,
                        r".+, .+": current})
    else:
        effects.update({r"Exportă CSV|Șterge jurnalul": does_nothing})
    walk("the journal", page, effects, last=(r"Șterge jurnalul",))
    back_home()


# The formula screen, its recordings, their menus and dialogs.

RECORDING_ROW = r"(.+), (\d+:\d\d)(, selectat)?"


def formula_screen():
    perform(tile("FORMULĂ SPECIALĂ"), "Press")
    driver.wait_for_name(FORMULA_SCREEN)


def recordings(preferences):
    return [r["name"] for r in driver.stored_recordings(preferences)]


def shown_as(name):
    """What the formula tile shows for a choice: its title, "+" for none."""
    title = re.fullmatch(RECORDING_ROW, name)
    title = title.group(1) if title else name.split(", ")[0]
    return "+" if title == "Fără formulă" else title


def walk_formula_screen(preferences):
    """The formula screen with the recordings there are and one the walk records itself: the
    recording dialog in each of its states, every choice (each closes the screen and shows on
    the formula tile), the desktop's file chooser, the gender toggle, and each recording's menu,
    whose items open the rename and the delete dialogs; the walk's own recording is renamed and
    deleted through them. The choice ends as it started."""
    original = tile_value("FORMULĂ SPECIALĂ")
    before = recordings(preferences)
    formula_screen()
    walk_recording_dialog(preferences)

    def chooses(node):
        expected = shown_as(node.name)
        perform(node, "Press")
        driver.wait_gone(FORMULA_SCREEN)
        if tile_value("FORMULĂ SPECIALĂ") != expected:
            raise driver.Failure(f"choosing {node.name!r} shows "
                                 f"{tile_value('FORMULĂ SPECIALĂ')!r}")
        formula_screen()

    def new_recording(node):
        perform(node, "Press")
        closes(popup(showing="Înregistrare nouă"))

    walk("the formula screen", page, {
        r"Înapoi": opens(HOME, formula_screen),
        RECORDING_ROW: chooses,
        r"Opțiuni": lambda node: walk_recording_menu(node, preferences),
        r"Importă un fișier audio ca înregistrare": asks_the_desktop("OpenFile"),
        r"Adaugă înregistrare nouă": new_recording,
        r"Sunt: .*": toggles,
        r".+, .+": chooses,
    })
    choice = next(n for n in controls(page()) if shown_as(n.name) == original)
    perform(choice, "Press")
    driver.wait_gone(FORMULA_SCREEN)
    if tile_value("FORMULĂ SPECIALĂ") != original:
        raise driver.Failure(f"the walk left the formula {tile_value('FORMULĂ SPECIALĂ')!r}")
    if recordings(preferences) != before:
        raise driver.Failure(f"the walk left the recordings {recordings(preferences)}")


def recording_dialog():
    press(page(), NEW_RECORDING)
    driver.wait_for_name("Înregistrare nouă")
    return popup(showing="Înregistrare nouă")


def walk_recording_dialog(preferences):
    """Every state of the recording dialog: ready, recording, paused and naming, each with what
    it offers; "Anulează" leaves each without a new recording, and the last one is saved under a
    name the walk writes into the field."""
    before = recordings(preferences)

    def unchanged():
        if recordings(preferences) != before:
            raise driver.Failure(f"cancelling the recording dialog left {recordings(preferences)}")

    def recording(dialog):
        press(dialog, "Începe")
        driver.wait_for_name("Se înregistrează...")
        # A recording can be stopped once it is longer than a second.
        wait_until("the recording can be stopped",
                   lambda: "Oprește" in [n.name for n in controls(dialog)])

    def naming(dialog):
        recording(dialog)
        press(dialog, "Oprește")
        driver.wait_for_name("Denumește înregistrarea")

    with tempfile.TemporaryDirectory() as scratch:
        voice = os.path.join(scratch, "voice.wav")
        driver.write_voice(voice)
        speaker = subprocess.Popen(["paplay", voice])
        try:
            dialog = recording_dialog()
            expect_controls("the recording dialog, ready", dialog, ["Anulează", "Începe"])
            closes(dialog)
            unchanged()

            dialog = recording_dialog()
            recording(dialog)
            expect_controls("the recording dialog, recording", dialog,
                            ["Anulează", "Pauză", "Oprește"])
            press(dialog, "Pauză")
            wait_until("the recording paused",
                       lambda: [n.name for n in controls(dialog)] == ["Anulează", "Continuă",
                                                                       "Oprește"])
            expect_controls("the recording dialog, paused", dialog,
                            ["Anulează", "Continuă", "Oprește"])
            press(dialog, "Continuă")
            driver.wait_for_name("Se înregistrează...")
            closes(dialog)
            unchanged()

            dialog = recording_dialog()
            naming(dialog)
            expect_controls("the recording dialog, naming", dialog, ["Anulează", "Salvează"])
            closes(dialog)
            unchanged()

            dialog = recording_dialog()
            naming(dialog)
            write(field_of(dialog), PROBE)
            press(dialog, "Salvează")
            wait_until("the dialog closed", lambda: not has(dialog, pyatspi.STATE_SHOWING))
        finally:
            speaker.terminate()
            speaker.wait()
    wait_until(f"{PROBE!r} was saved", lambda: recordings(preferences) == [*before, PROBE])
    wait_until(f"the row of {PROBE!r} was listed", lambda: row_named(PROBE))


def row_named(name):
    """The row of the recording of that name on the formula screen, also out of view."""
    return next((n for n in controls(page()) if (m := re.fullmatch(RECORDING_ROW, n.name))
                 and m.group(1) == name), None)


def field_of(dialog):
    fields = visible_nodes(dialog, "text")
    if len(fields) != 1:
        raise driver.Failure(f"the dialog has {len(fields)} text fields")
    return fields[0]


def write(field, text):
    """Writes into a field as a screen reader does, through AT-SPI's EditableText, and reads it
    back through its Text."""
    if not field.queryEditableText().setTextContents(text):
        raise driver.Failure(f"the field refused {text!r}")
    wait_until(f"the field reads {text!r}",
               lambda: field.queryText().getText(0, -1) == text)


def row_of(menu_button):
    row = menu_button.parent
    while row is not None and not re.fullmatch(RECORDING_ROW, row.name or ""):
        row = row.parent
    if row is None:
        raise driver.Failure("an options button outside any recording's row")
    return re.fullmatch(RECORDING_ROW, row.name).group(1)


def walk_recording_menu(button, preferences):
    """A recording's menu: "Redenumește" opens the rename dialog with the name in its field,
    "Șterge" the question whether to delete it; each dialog's "Anulează" keeps the recording.
    The walk's own recording is then renamed and deleted through them."""
    name = row_of(button)
    before = recordings(preferences)

    def menu(of, button=None):
        """The recording's menu, opened by its options button unless it is open."""
        if not visible_nodes(window(), "popup menu"):
            if button is None:
                button = next(n for n in controls(page())
                              if n.name == "Opțiuni" and row_of(n) == of)
            perform(button, "Press")
            wait_until("the menu opened", lambda: visible_nodes(window(), "popup menu"))
        return popup("popup menu")

    def rename_dialog(of):
        press(menu(of), "Redenumește")
        driver.wait_for_name("Redenumește")
        dialog = popup(showing="Redenumește")
        expect_controls("the rename dialog", dialog, ["Anulează", "Salvează"])
        field = field_of(dialog)
        if field.queryText().getText(0, -1) != of:
            raise driver.Failure(f"renaming {of!r} offers {field.queryText().getText(0, -1)!r}")
        return dialog, field

    def delete_dialog(of):
        press(menu(of), "Șterge")
        driver.wait_for_name("Șterge înregistrarea?")
        dialog = popup(showing="Șterge înregistrarea?")
        expect_controls("the delete dialog", dialog, ["Anulează", "Șterge"])
        return dialog

    expect_controls("the menu of a recording", menu(name, button), ["Redenumește", "Șterge"])
    dialog, field = rename_dialog(name)
    write(field, name + " altfel")
    closes(dialog)
    closes(delete_dialog(name))
    if recordings(preferences) != before:
        raise driver.Failure(f"cancelling the dialogs left {recordings(preferences)}")
    if name != PROBE:
        return

    dialog, field = rename_dialog(PROBE)
    write(field, PROBE_RENAMED)
    press(dialog, "Salvează")
    wait_until(f"{PROBE!r} was renamed",
               lambda: recordings(preferences) == [*before[:-1], PROBE_RENAMED])
    wait_until(f"the row of {PROBE_RENAMED!r} was listed", lambda: row_named(PROBE_RENAMED))
    press(delete_dialog(PROBE_RENAMED), "Șterge")
    wait_until(f"{PROBE_RENAMED!r} was deleted", lambda: recordings(preferences) == before[:-1])
    wait_until(f"the row of {PROBE_RENAMED!r} went away", lambda: not row_named(PROBE_RENAMED))


# The session: running, paused, completed.

def walk_session_screens(preferences):
    """A session of one repetition: while it runs, "Pauză" pauses it and "Continuă" resumes it,
    the theme selector and the keep-screen-on toggle work as on the idle screen, "Oprește"
    stops it; a second one runs to its end, where "Înapoi" returns home. Then the journal, with
    these sessions, which the walk clears. The repetitions end as they started."""
    original = tile_value("REPETĂRI").rstrip("×")
    perform(tile("REPETĂRI"), "Press")
    driver.wait_for_name(REPETITIONS_SHEET)
    press(popup(showing=REPETITIONS_SHEET), "1")
    driver.wait_gone(REPETITIONS_SHEET)

    def starts():
        press(window(), driver.START)
        driver.wait_for_name(SESSION)
        driver.wait_mpris("Playing")

    def pauses(node):
        perform(node, "Press")
        driver.wait_for_name(driver.RESUME)
        driver.wait_mpris("Paused")
        press(window(), driver.RESUME)
        driver.wait_for_name(driver.PAUSE)
        driver.wait_mpris("Playing")

    def stops(node):
        perform(node, "Press")
        home()
        driver.wait_mpris("Stopped")

    starts()
    walk("the running session", window, {
        r"Oprește": stops,
        driver.PAUSE: pauses,
        r"Selector culoare temă": lambda node: walk_theme_selector(preferences,
                                                                  every_colour=False),
        r"Menține ecranul activ: .*": toggles,
    }, last=(r"Oprește",))

    starts()
    driver.wait_for("the session's end", lambda n: n.startswith("Sesiune completă."),
                    timeout=driver.SESSION_TIMEOUT)
    walk("the completed session", window, {r"Înapoi": opens(HOME, lambda: None)})

    perform(tile("REPETĂRI"), "Press")
    driver.wait_for_name(REPETITIONS_SHEET)
    press(popup(showing=REPETITIONS_SHEET), original)
    driver.wait_gone(REPETITIONS_SHEET)

    press(window(), "Jurnal")
    driver.wait_for_name(JOURNAL)
    walk_journal(sessions=True)
