"""The session the desktop benchmarks play in the real program, 45 s x 2 with a formula, gong
and thanksgiving: the files it plays, in the sequencer's order, its settings made through the
accessibility tree, and what the sound server heard of it.

Used by the drivers that tests/scripts/test_e2e_accessibility runs (bench/session_wall_time,
bench/session_cost), inside the display, buses and sound server it provides.
"""

import os
import subprocess
import sys
import time
from typing import NamedTuple

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "scripts"))
import e2e_accessibility_driver as ui  # noqa: E402
import numpy  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
RATE = 44100
MUSIC = "assets/audio/binecuvantare_45_sec.mp3"
GONG = "assets/audio/gong.mp3"
THANKSGIVING = "assets/audio/formulas/multumire.mp3"


class Formula(NamedTuple):
    title: str  # as the formula screen lists it
    file: str   # the men's variant, which the program plays by default


GOD_THE_FATHER = Formula("Dumnezeu Tatăl", "assets/audio/formulas/Binecv_Dzeu_Tatal_barbati.mp3")
DEPARTED = Formula("Ființe defuncte", "assets/audio/formulas/Binecv_fiinta_defuncta.mp3")


def sounds(formula):
    """The files of the session, as paths under the source tree: each cycle its formula, its
    music and the gong, then the thanksgiving."""
    return [formula.file, MUSIC, GONG] * 2 + [THANKSGIVING]


def audible(raw_path):
    """Per frame of an F32LE stereo file: whether it can be heard."""
    frames = numpy.fromfile(raw_path, dtype=numpy.float32).reshape(-1, 2)
    return numpy.abs(frames).max(axis=1) > 1e-3


def decoded(path, scratch):
    """A sound as the player decodes it: its length, and its silent lead and tail (seconds)."""
    raw = os.path.join(scratch, os.path.basename(path) + ".f32")
    subprocess.run(["gst-launch-1.0", "-q", "uridecodebin", f"uri=file://{os.path.abspath(path)}",
                    "!", "audioconvert", "!", "audioresample", "!",
                    f"audio/x-raw,format=F32LE,rate={RATE},channels=2", "!", "filesink",
                    f"location={raw}"], check=True)
    loud = numpy.flatnonzero(audible(raw))
    length = os.path.getsize(raw) / 8 / RATE
    os.remove(raw)
    return length, loud[0] / RATE, length - (loud[-1] + 1) / RATE


class Sounds(NamedTuple):
    files: list  # absolute paths, in the order played
    seconds: float  # their total length
    edges: float  # what the first begins with and the last ends with that is silent


def measure(formula, scratch):
    files = [os.path.join(ROOT, s) for s in sounds(formula)]
    parts = [decoded(f, scratch) for f in files]
    return Sounds(files, sum(length for length, _, _ in parts), parts[0][1] + parts[-1][2])


def heard_span(raw_path):
    """Seconds from the first to the last audible frame of a recording."""
    loud = numpy.flatnonzero(audible(raw_path))
    return (loud[-1] + 1 - loud[0]) / RATE if len(loud) else 0.0


class SinkRecording:
    """Records what the default sink plays from its monitor, as F32LE stereo, for a with block.
    keep_awake adds a silent stream that keeps the null sink rendering in 20 ms steps, so the
    recording starts at the first sample; it also makes every other stream on the sink wake as
    often, so a measurement of what a player costs leaves it out and records in long blocks."""

    def __init__(self, path, keep_awake):
        self.path = path
        self.keep_awake = keep_awake
        self.processes = []

    def __enter__(self):
        latency = 20 if self.keep_awake else 500
        if self.keep_awake:
            self.processes.append(subprocess.Popen(
                ["pacat", "--raw", "--format=s16le", f"--rate={RATE}", "--channels=2",
                 "--latency-msec=20"], stdin=open("/dev/zero", "rb")))
        sink = subprocess.run(["pactl", "get-default-sink"], capture_output=True, text=True,
                              check=True).stdout.strip()
        self.processes.append(subprocess.Popen(
            ["parec", f"--device={sink}.monitor", "--raw", "--format=float32le", f"--rate={RATE}",
             "--channels=2", f"--latency-msec={latency}"], stdout=open(self.path, "wb")))
        time.sleep(1)
        return self

    def stop(self):
        for process in reversed(self.processes):
            process.terminate()
            process.wait()
        self.processes = []

    def __exit__(self, *_):
        self.stop()
        if os.path.exists(self.path):
            os.remove(self.path)

    def heard(self):
        """Ends the recording; seconds from its first to its last audible frame."""
        self.stop()
        return heard_span(self.path)


def configure(formula):
    """Sets up the session through the home screen of the running program: the formula, 45 s,
    two repetitions, gong and thanksgiving on. The program stores them as it goes."""
    ui.wait_for_name(ui.HOME_HEADING, timeout=60)
    ui.act("FORMULĂ SPECIALĂ: +. Apasă pentru a schimba.")
    ui.act(f"{formula.title}, …", match=lambda n: n.startswith(f"{formula.title}, "))
    ui.wait_for("the formula tile", lambda n: n.startswith("FORMULĂ SPECIALĂ: ") and ": +." not in n)
    ui.act("Durata curentă: 1 min. Apasă pentru a schimba.")
    ui.act("45 sec")
    ui.wait_gone("Alege durata")
    ui.act("REPETĂRI: 1×. Apasă pentru a schimba.")
    ui.act("2")
    ui.wait_gone("Repetări")
    ui.act("Gong: dezactivat. Apasă pentru a comuta.", action="Toggle")
    ui.act("Formulă de mulțumire: dezactivat. Apasă pentru a comuta.", action="Toggle")
    ui.wait_for_name("Formulă de mulțumire: activat. Apasă pentru a comuta.")
