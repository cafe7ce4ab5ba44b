"""What a session costs the user, measured at the sound server: the real program with its window
plays a 45 s x 2 session with the formula "Ființe defuncte", gong and thanksgiving into the
private PulseAudio null sink; then the engine alone (bench/session_engine) plays the same
session, and gst-play-1.0 --gapless, cvlc and Audacious (each where installed) play the same
files as a playlist, one player at a time. For each: CPU time (user + system, from its exec to
its exit, with its children: wait4's rusage, as GNU time reads it), peak resident size
(ru_maxrss) and how long the sink heard it, as ratios against the program. A bare Qt Quick
window on the same display is the yardstick for memory. With --profile, callgrind then counts
the instructions of the engine alone and of the program over the same session, grouped by what
they do (bench/cost_profile.py).

Run through bench/session_cost, which provides the display, the buses and the sound server: the
program started there (with its accessibility tree) sets up the session and shows where "Start"
is; it is then closed, and every measured program starts with no accessibility bridge.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
from typing import NamedTuple

import cost_profile
import desktop_session as session
from desktop_session import ui
from gi.repository import Gio, GLib

FORMULA = session.DEPARTED
FORMULA_ID = "formula2"
MPRIS = "org.mpris.MediaPlayer2.velamor"
# The goal for memory: the program after a session against the bare window at its first frame.
RSS_GOAL = 1.2


class Cost(NamedTuple):
    name: str
    cpu: float  # seconds, user + system
    system: float  # seconds in the kernel: the wake-ups, the sound server's socket, the X server's
    rss_kib: int
    wall: float  # seconds from exec to exit
    heard: float  # seconds from the first to the last audible frame at the sink, with the edges


def log(message):
    print(f"[{time.strftime('%H:%M:%S')}] {message}", file=sys.stderr, flush=True)


def bus_call(name, path, interface, method, args=None, reply=None):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    return bus.call_sync(name, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, 5000,
                         None)


def on_bus(name):
    return bus_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "NameHasOwner", GLib.Variant("(s)", (name,)), "(b)").unpack()[0]


def quit_program():
    bus_call(MPRIS, "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2", "Quit")


def wait_until(description, ready, timeout, step=0.1):
    deadline = time.monotonic() + timeout
    while not ready():
        if time.monotonic() > deadline:
            raise ui.Failure(f"timed out after {timeout:.0f} s waiting for {description}")
        time.sleep(step)


def extents(node):
    import pyatspi
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def locate_start():
    """Where "Start" is in the window of the program running now, from the window's corner."""
    button = ui.wait_for_name(ui.START)
    x, y, width, height = extents(button)
    wx, wy, _, _ = extents(ui.application().getChildAtIndex(0))
    return x + width // 2 - wx, y + height // 2 - wy


def shown_window(pid):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                           capture_output=True, text=True)
    windows = found.stdout.split()
    return windows[0] if windows else None


def measured_environment():
    """The session's environment without what made the first program expose its accessibility
    tree; GTK's bridge is left out too, so no player talks to the accessibility bus."""
    env = dict(os.environ)
    env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    env["NO_AT_BRIDGE"] = "1"
    return env


def child_of(pid, timeout=10):
    """The one process that pid has started."""
    children = f"/proc/{pid}/task/{pid}/children"
    wait_until("the measured program to start", lambda: open(children).read().split(), timeout,
               0.01)
    return int(open(children).read().split()[0])


def run(name, argv, scratch, edges, drive=None, timeout=600, env=None):
    """Runs argv to its exit while the sink is recorded; drive(pid), if given, runs meanwhile.
    GNU time starts it and reads its rusage: a process started from this one would carry this
    one's memory high-water mark into its own (the kernel keeps it across exec)."""
    log(f"{name}: {' '.join(argv[:3])}{' …' if len(argv) > 3 else ''}")
    usage = os.path.join(scratch, "usage")
    with open(os.path.join(scratch, name.split()[0].strip(",") + ".log"), "a") as out, \
            session.SinkRecording(os.path.join(scratch, "heard.f32"), keep_awake=False) as sink:
        started = time.monotonic()
        process = subprocess.Popen(["/usr/bin/time", "-f", "%U %S %M", "-o", usage] + argv,
                                   env=env or measured_environment(), stdin=subprocess.DEVNULL,
                                   stdout=out, stderr=subprocess.STDOUT)
        try:
            if drive:
                drive(child_of(process.pid))
            status = process.wait(timeout=max(1, started + timeout - time.monotonic()))
        except BaseException:
            process.kill()
            process.wait()
            raise
        wall = time.monotonic() - started
        if status != 0:
            raise ui.Failure(f"{name} ended with status {status}")
        user, system, rss_kib = open(usage).read().split("\n")[-2].split()
        # What the server still holds of the last sound.
        time.sleep(2)
        heard = sink.heard()
    return Cost(name, float(user) + float(system), float(system), int(rss_kib), wall,
                heard + edges if heard else 0.0)


def velamor_session(offset, sounds, slow=1):
    """Drives the program as a user does: a click on "Start", the session to its end, then Quit.
    slow stretches the waits for a run under valgrind."""
    def drive(pid):
        wait_until("the window", lambda: shown_window(pid) and on_bus(MPRIS), 60 * slow, 0.2)
        # The first frames drawn, as a user would wait to see them.
        time.sleep(1 * slow)
        window = shown_window(pid)
        subprocess.run(["xdotool", "mousemove", "--window", window, str(offset[0]),
                        str(offset[1]), "click", "1"], check=True)
        wait_until("the session to start", lambda: ui.mpris_status() == "Playing", 30 * slow)
        wait_until("the session to complete", lambda: ui.mpris_status() == "Stopped",
                   sounds + 60 * slow, 0.2)
        # The completion view appears before the user leaves.
        time.sleep(1)
        quit_program()
    return drive


class AnonymousSocket:
    """A second socket of the same sound server that any user may connect to, for a player that
    will not run as root (VLC)."""

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="velamor-cost-", dir="/tmp")
        os.chmod(self.dir, 0o755)
        self.socket = os.path.join(self.dir, "native")
        self.module = subprocess.run(
            ["pactl", "load-module", "module-native-protocol-unix", f"socket={self.socket}",
             "auth-anonymous=1"], capture_output=True, text=True, check=True).stdout.strip()
        for sub in ("home", "run"):
            os.mkdir(os.path.join(self.dir, sub), 0o700)
            shutil.chown(os.path.join(self.dir, sub), "nobody", "nogroup")
        return self

    def __exit__(self, *_):
        subprocess.run(["pactl", "unload-module", self.module], check=False)
        shutil.rmtree(self.dir, ignore_errors=True)

    def as_nobody(self, argv):
        return (["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "env", "-i",
                 f"HOME={self.dir}/home", f"XDG_RUNTIME_DIR={self.dir}/run", "PATH=/usr/bin:/bin",
                 f"PULSE_SERVER=unix:{self.socket}"] + argv)


def contenders(files, scratch, edges):
    """The other players on the same playlist, each where installed."""
    costs = [run("gst-play-1.0 --gapless",
                 ["gst-play-1.0", "--gapless", "--no-interactive", "-q"] + files, scratch, edges)]
    if shutil.which("cvlc"):
        argv = ["cvlc", "--play-and-exit", "--no-loop", "--no-repeat", "-A", "pulse"] + files
        if os.geteuid() == 0:
            # VLC refuses to run as root.
            with AnonymousSocket() as socket:
                costs.append(run("cvlc", socket.as_nobody(argv), scratch, edges))
        else:
            costs.append(run("cvlc", argv, scratch, edges))
    if shutil.which("audacious"):
        costs.append(run("Audacious, GTK window", ["audacious", "-G", "-p", "-q"] + files,
                         scratch, edges))
    return costs


def mib(kib):
    return kib / 1024


def print_table(costs, bare_kib, sounds):
    program = costs[0]
    print(f"  {'':32} {'CPU s':>7} {'(sys)':>6} {'x prog':>7} {'peak RSS MiB':>13} {'x prog':>7} "
          f"{'wall s':>7} {'heard s':>8}")
    for cost in costs:
        print(f"  {cost.name:32} {cost.cpu:7.2f} {cost.system:6.2f} {cost.cpu / program.cpu:7.2f} "
              f"{mib(cost.rss_kib):13.1f} {cost.rss_kib / program.rss_kib:7.2f} "
              f"{cost.wall:7.1f} {cost.heard:8.1f}")
    print(f"  {'bare Qt Quick window, 1st frame':32} {'':7} {'':6} {'':7} {mib(bare_kib):13.1f} "
          f"{bare_kib / program.rss_kib:7.2f}")
    short = [c.name for c in costs if c.heard < sounds - 2]
    if short:
        print(f"  heard less than the sounds' {sounds:.1f} s: {', '.join(short)}")


def verdict(met):
    return "met" if met else "NOT met"


def print_goals(costs, bare_kib):
    by_name = {c.name.split()[0].strip(","): c for c in costs}
    program, engine = costs[0], costs[1]
    audacious, vlc = by_name.get("Audacious"), by_name.get("cvlc")
    if audacious:
        print(f"  program with its window, CPU <= Audacious's: {program.cpu:.2f} s against "
              f"{audacious.cpu:.2f} s ({program.cpu / audacious.cpu:.2f}x): "
              f"{verdict(program.cpu <= audacious.cpu)}")
    else:
        print("  program with its window, CPU <= Audacious's: not measured (no audacious)")
    if vlc:
        print(f"  engine alone, CPU <= cvlc's: {engine.cpu:.2f} s against {vlc.cpu:.2f} s "
              f"({engine.cpu / vlc.cpu:.2f}x): {verdict(engine.cpu <= vlc.cpu)}")
    else:
        print("  engine alone, CPU <= cvlc's: not measured (no cvlc)")
    ratio = program.rss_kib / bare_kib
    print(f"  peak RSS after a session <= {RSS_GOAL}x the bare Qt Quick window: "
          f"{mib(program.rss_kib):.1f} MiB against {mib(bare_kib):.1f} MiB ({ratio:.2f}x): "
          f"{verdict(ratio <= RSS_GOAL)}")


def profile(app, engine, offset, sounds, scratch):
    """Instruction counts of the engine alone and of the program over the same session, kept
    beside the engine for callgrind_annotate or bench/cost_profile.py."""
    valgrind = ["valgrind", "--tool=callgrind", "--quiet"]
    outputs = []
    for name, argv, drive in (
            ("engine alone", [engine, FORMULA_ID], None),
            ("program with its window", [app], velamor_session(offset, sounds, slow=10))):
        out = os.path.join(os.path.dirname(engine), f"session_cost.{name.split()[0]}.callgrind")
        run(f"callgrind, {name}", valgrind + [f"--callgrind-out-file={out}"] + argv, scratch, 0,
            drive, timeout=int(sounds) + 900)
        outputs.append((name, out))
    print("where the instructions go (callgrind, the same session; repeatable, unlike CPU time; "
          f"in {os.path.dirname(engine)}/session_cost.*.callgrind):")
    for name, out in outputs:
        cost_profile.report(out, name)


def main():
    app = sys.argv[4]
    bench = os.path.join(os.path.dirname(os.path.dirname(app)), "bench")
    scratch = os.environ.get("TMPDIR", "/tmp")
    with_profile = os.environ.get("VELAMOR_COST_PROFILE") == "1"
    # GStreamer's registry, cached in the private home, is built once before anything is measured.
    subprocess.run(["gst-inspect-1.0"], stdout=subprocess.DEVNULL, check=True)
    sounds = session.measure(FORMULA, scratch)

    # The program that the harness started sets the session up and shows where "Start" is.
    wait_until("the program's accessibility tree", lambda: ui.application() is not None, 60, 0.2)
    session.configure(FORMULA)
    offset = locate_start()
    quit_program()
    wait_until("the first program to end", lambda: ui.exited(int(sys.argv[3])), 30)

    env = measured_environment()
    env["QT_QUICK_BACKEND"] = "software"  # the renderer the program chooses without a GPU
    bare = run("bare window", [os.path.join(bench, "bare_window")], scratch, 0, env=env)
    costs = [run("Velamor, with its window", [app], scratch, sounds.edges,
                 velamor_session(offset, sounds.seconds)),
             run("engine alone", [os.path.join(bench, "session_engine"), FORMULA_ID], scratch,
                 sounds.edges)]
    costs += contenders(sounds.files, scratch, sounds.edges)

    print(f"session_cost: 45 s x 2, formula \"{FORMULA.title}\", gong, thanksgiving: "
          f"{len(sounds.files)} sounds, {sounds.seconds:.1f} s; each player alone on a private "
          f"PulseAudio null sink")
    print_table(costs, bare.rss_kib, sounds.seconds)
    print_goals(costs, bare.rss_kib)
    sys.stdout.flush()
    if with_profile:
        profile(app, os.path.join(bench, "session_engine"), offset, sounds.seconds, scratch)
    return 0


if __name__ == "__main__":
    sys.exit(main())
