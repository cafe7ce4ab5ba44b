"""A whole session in the real program, as a user runs it: 45 s x 2 with the formula "Dumnezeu
Tatăl", gong and thanksgiving, paused and resumed twenty times from the desktop's media controls
(playerctl play-pause). Prints the wall time from the tap to "Sesiune completă" against the
sum of the session's sounds plus the paused time, and the same figure heard at the sound server.

Run through bench/session_wall_time, which provides the display, the buses and the sound server.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "scripts"))
import e2e_accessibility_driver as ui  # noqa: E402
import numpy  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SOUNDS = (["assets/audio/formulas/Binecv_Dzeu_Tatal_barbati.mp3",
           "assets/audio/binecuvantare_45_sec.mp3", "assets/audio/gong.mp3"] * 2
          + ["assets/audio/formulas/multumire.mp3"])
PAUSES = 20
GOAL_MS = 250
RATE = 44100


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
    return length, loud[0] / RATE, length - (loud[-1] + 1) / RATE


def heard_span(raw_path):
    """Seconds from the first to the last audible frame of a recording."""
    loud = numpy.flatnonzero(audible(raw_path))
    return (loud[-1] + 1 - loud[0]) / RATE if len(loud) else 0.0


def configure():
    ui.wait_for_name(ui.HOME_HEADING, timeout=60)
    ui.act("FORMULĂ SPECIALĂ: +. Apasă pentru a schimba.")
    ui.act("Dumnezeu Tatăl, …", match=lambda n: n.startswith("Dumnezeu Tatăl, "))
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


def main():
    scratch = os.environ.get("TMPDIR", "/tmp")
    parts = [decoded(os.path.join(ROOT, s), scratch) for s in SOUNDS]
    sounds = sum(length for length, _, _ in parts)
    # What the first sound begins with and the last ends with is silent in any playback.
    edges = parts[0][1] + parts[-1][2]
    while ui.application() is None:
        time.sleep(0.2)
    configure()
    recording = os.path.join(scratch, "heard.f32")
    # A silent stream keeps the null sink running, so its monitor records from the first sample.
    awake = subprocess.Popen(["pacat", "--raw", "--format=s16le", f"--rate={RATE}", "--channels=2",
                              "--latency-msec=20"], stdin=open("/dev/zero", "rb"))
    sink = subprocess.run(["pactl", "get-default-sink"], capture_output=True, text=True,
                          check=True).stdout.strip()
    parec = subprocess.Popen(["parec", f"--device={sink}.monitor", "--raw",
                              "--format=float32le", f"--rate={RATE}", "--channels=2",
                              "--latency-msec=20"], stdout=open(recording, "wb"))
    time.sleep(1)

    ui.act(ui.START)
    tapped = time.monotonic()
    ui.wait_mpris("Playing")
    paused = 0.0
    for _ in range(PAUSES):
        time.sleep(3.0)
        # Each command has taken effect when it returns; the pause lasts from one to the other.
        subprocess.run(["playerctl", "--player=velamor", "play-pause"], check=True)
        pressed = time.monotonic()
        time.sleep(1.0)
        subprocess.run(["playerctl", "--player=velamor", "play-pause"], check=True)
        paused += time.monotonic() - pressed
    while ui.mpris_status() != "Stopped":
        if time.monotonic() - tapped > sounds + paused + 60:
            print("session_wall_time: the session never completed", file=sys.stderr)
            return 1
        time.sleep(0.02)
    wall = time.monotonic() - tapped
    ui.wait_for_name("Sesiune completă. 2 repetări de 45s finalizate.")
    time.sleep(0.5)
    parec.terminate()
    awake.terminate()
    parec.wait()
    heard = heard_span(recording)

    off = (wall - paused - sounds) * 1000
    heard_off = (heard + edges - paused - sounds) * 1000
    print(f"session_wall_time: sounds {sounds:.3f} s, paused {paused:.3f} s over {PAUSES} pauses; "
          f"tap to complete {wall:.3f} s ({off:+.0f} ms), heard {heard + edges:.3f} s "
          f"({heard_off:+.0f} ms) (goal: within {GOAL_MS} ms: "
          f"{'met' if abs(off) <= GOAL_MS and abs(heard_off) <= GOAL_MS else 'NOT met'})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
