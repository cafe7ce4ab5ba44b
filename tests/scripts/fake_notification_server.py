"""A desktop's notification server for the reminder's script test, on the session bus it is
started on.

It owns org.freedesktop.Notifications and answers Notify with a new id. Each notification is
appended to the log file named on its command line, as "Notify <id>|<app>|<summary>|<body>|
<actions, comma-separated>", and is then answered as the second argument says, a moment later:
"open" invokes its default action (a click), "close" closes it as dismissed.
Usage: fake_notification_server.py <log> open|close
"""

import itertools
import sys

from gi.repository import GLib

import fake_bus_service

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
NOTIFICATIONS_XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" name="app_name" direction="in"/>
      <arg type="u" name="replaces_id" direction="in"/>
      <arg type="s" name="app_icon" direction="in"/>
      <arg type="s" name="summary" direction="in"/>
      <arg type="s" name="body" direction="in"/>
      <arg type="as" name="actions" direction="in"/>
      <arg type="a{sv}" name="hints" direction="in"/>
      <arg type="i" name="expire_timeout" direction="in"/>
      <arg type="u" name="id" direction="out"/>
    </method>
    <signal name="ActionInvoked">
      <arg type="u" name="id"/>
      <arg type="s" name="action_key"/>
    </signal>
    <signal name="NotificationClosed">
      <arg type="u" name="id"/>
      <arg type="u" name="reason"/>
    </signal>
  </interface>
</node>
"""
DISMISSED = 2


def main():
    log = open(sys.argv[1], "a", encoding="utf-8", buffering=1)
    answer = sys.argv[2]
    ids = itertools.count(7)

    def on_call(connection, _sender, _path, _interface, method, parameters, invocation):
        app, _replaces, _icon, summary, body, actions, _hints, _timeout = parameters.unpack()
        number = next(ids)
        log.write(f"Notify {number}|{app}|{summary}|{body}|{','.join(actions)}\n")
        invocation.return_value(GLib.Variant("(u)", (number,)))

        def reply():
            if answer == "open":
                connection.emit_signal(None, PATH, NAME, "ActionInvoked",
                                       GLib.Variant("(us)", (number, "default")))
            else:
                connection.emit_signal(None, PATH, NAME, "NotificationClosed",
                                       GLib.Variant("(uu)", (number, DISMISSED)))
            return GLib.SOURCE_REMOVE

        GLib.timeout_add(300, reply)

    return fake_bus_service.serve(NAME, [(PATH, NOTIFICATIONS_XML, on_call, None)])


if __name__ == "__main__":
    sys.exit(main())
