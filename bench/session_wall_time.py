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

import desktop_session as session
from desktop_session import ui

PAUSES = 20
GOAL_MS = 250


def main():
    scratch = os.environ.get("TMPDIR", "/tmp")
    measured = session.measure(session.GOD_THE_FATHER, scratch)
    sounds = measured.seconds
    while ui.application() is None:
        time.sleep(0.2)
    session.configure(session.GOD_THE_FATHER)
    # Kept awake, so that the monitor records from the first sample.
    with session.SinkRecording(os.path.join(scratch, "heard.f32"), keep_awake=True) as recording:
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
        heard = recording.heard()

    off = (wall - paused - sounds) * 1000
    heard_off = (heard + measured.edges - paused - sounds) * 1000
    print(f"session_wall_time: sounds {sounds:.3f} s, paused {paused:.3f} s over {PAUSES} pauses; "
          f"tap to complete {wall:.3f} s ({off:+.0f} ms), heard {heard + measured.edges:.3f} s "
          f"({heard_off:+.0f} ms) (goal: within {GOAL_MS} ms: "
          f"{'met' if abs(off) <= GOAL_MS and abs(heard_off) <= GOAL_MS else 'NOT met'})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
