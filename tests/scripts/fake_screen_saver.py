"""A desktop's screen saver for the end-to-end runs, on the session bus it is started on.

It owns org.freedesktop.ScreenSaver and answers Inhibit with a new cookie and UnInhibit as the
desktop does. Every call is appended to the log file named on its command line as it arrives, one
line each ("Inhibit <cookie>", "UnInhibit <cookie>"), so that what a program asked is still there
after the program has gone.
Usage: fake_screen_saver.py <log>
"""

import itertools
import sys

from gi.repository import GLib

import fake_bus_service

SCREEN_SAVER_XML = """
<node>
  <interface name="org.freedesktop.ScreenSaver">
    <method name="Inhibit">
      <arg type="s" name="application_name" direction="in"/>
      <arg type="s" name="reason_for_inhibit" direction="in"/>
      <arg type="u" name="cookie" direction="out"/>
    </method>
    <method name="UnInhibit">
      <arg type="u" name="cookie" direction="in"/>
    </method>
  </interface>
</node>
"""


def main():
    log = open(sys.argv[1], "a", encoding="utf-8", buffering=1)
    cookies = itertools.count(1)
    held = set()

    def on_call(_connection, _sender, _path, _interface, method, parameters, invocation):
        if method == "Inhibit":
            cookie = next(cookies)
            held.add(cookie)
            log.write(f"Inhibit {cookie}\n")
            invocation.return_value(GLib.Variant("(u)", (cookie,)))
            return
        (cookie,) = parameters.unpack()
        if cookie not in held:
            log.write(f"UnInhibit {cookie} unknown\n")
            invocation.return_dbus_error("org.freedesktop.DBus.Error.InvalidArgs",
                                         f"no inhibition {cookie}")
            return
        held.discard(cookie)
        log.write(f"UnInhibit {cookie}\n")
        invocation.return_value(None)

    return fake_bus_service.serve("org.freedesktop.ScreenSaver",
                                  [("/org/freedesktop/ScreenSaver", SCREEN_SAVER_XML, on_call, None)])


if __name__ == "__main__":
    sys.exit(main())
