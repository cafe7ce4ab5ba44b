"""Drives the real velamor, whose configuration folder is a full disk, through its accessibility
tree: a change of a setting cannot be saved, the stored file stays as it was, the user is told
once, and the program still ends cleanly.

Started by test_e2e_full_disk through test_e2e_accessibility, with the same arguments as the
main driver: <preferences.json> <strace log> <velamor pid> <second-instance command...>
"""

import json
import sys
import time

import e2e_accessibility_driver as d

NOTICE = "Setările nu au putut fi salvate: discul este plin."


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check(preferences, pid):
    before = read(preferences)
    d.wait_for_name(d.HOME_HEADING, timeout=60)
    # The stored configuration is what shows.
    d.wait_for_name("REPETĂRI: 3×. Apasă pentru a schimba.")
    d.act("Gong: dezactivat. Apasă pentru a comuta.", action="Toggle")
    d.wait_for_name(NOTICE)
    d.log("the failed save is told")
    if read(preferences) != before:
        raise d.Failure("a failed save changed the stored file")

    d.act("Închide")
    d.wait_gone(NOTICE)
    d.act("Gong: activat. Apasă pentru a comuta.", action="Toggle")
    d.wait_for_name("Gong: dezactivat. Apasă pentru a comuta.")
    time.sleep(1)
    if d.find(lambda n: n == NOTICE) is not None:
        raise d.Failure("the notice came back after it was closed")
    if read(preferences) != before:
        raise d.Failure("a failed save changed the stored file")

    d.close_window("Velamor")
    deadline = time.monotonic() + d.UI_TIMEOUT
    while not d.exited(pid):
        if time.monotonic() > deadline:
            raise d.Failure("velamor still runs after its window was closed")
        time.sleep(0.1)
    stored = json.loads(read(preferences))
    if stored.get("repetitions") != 3 or len(json.loads(stored["custom_recordings"])) != 6:
        raise d.Failure(f"the stored configuration changed: {stored}")
    d.log("the stored file is whole after the program ended")


def main():
    preferences, pid = sys.argv[1], int(sys.argv[3])
    try:
        deadline = time.monotonic() + 60
        while d.application() is None:
            if time.monotonic() > deadline:
                raise d.Failure("velamor never appeared on the accessibility bus")
            time.sleep(0.2)
        check(preferences, pid)
    except d.Failure as e:
        d.log(f"FAIL: {e}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
