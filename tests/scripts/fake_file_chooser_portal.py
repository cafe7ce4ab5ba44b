"""A desktop portal's file chooser for the end-to-end run, on the session bus it is started on.

It owns org.freedesktop.portal.Desktop and answers FileChooser.OpenFile and SaveFile as a portal
does: the request's handle at once, then the Response signal on it. What it answers is set, and
what it was asked is read, through org.velamor.test.FakePortal at /org/velamor/test/FakePortal:
SetAnswer(u response, as uris) and Calls() -> s (JSON: method, parent_window, title and the
options, with byte arrays as text and filters as [name, [[kind, pattern], ...]]). Until an
answer is set it answers 2, a failure.
"""

import json
import sys

from gi.repository import GLib

import fake_bus_service

PORTAL_XML = """
<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="SaveFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""

CONTROL_XML = """
<node>
  <interface name="org.velamor.test.FakePortal">
    <method name="SetAnswer">
      <arg type="u" name="response" direction="in"/>
      <arg type="as" name="uris" direction="in"/>
    </method>
    <method name="Calls">
      <arg type="s" name="calls" direction="out"/>
    </method>
  </interface>
</node>
"""

answer = {"response": 2, "uris": []}
calls = []


def plain(name, value):
    """An option's value as JSON can hold it: folders and files (byte arrays) as text."""
    if name in ("current_folder", "current_file"):
        return bytes(value).decode("utf-8", "replace")
    return json.loads(json.dumps(value))


def request_path(sender, token):
    return "/org/freedesktop/portal/desktop/request/%s/%s" % (
        sender.lstrip(":").replace(".", "_"), token)


def on_portal_call(connection, sender, _path, _interface, method, parameters, invocation):
    parent_window, title, options = parameters.unpack()
    calls.append({"method": method, "parent_window": parent_window, "title": title,
                  "options": {k: plain(k, v) for k, v in options.items()}})
    handle = request_path(sender, options.get("handle_token", "t%d" % len(calls)))
    invocation.return_value(GLib.Variant("(o)", (handle,)))
    response, uris = answer["response"], answer["uris"]

    def respond():
        connection.emit_signal(sender, handle, "org.freedesktop.portal.Request", "Response",
                               GLib.Variant("(ua{sv})", (response, {"uris": GLib.Variant("as", uris)})))
        return False

    GLib.idle_add(respond)


def on_portal_property(_connection, _sender, _path, _interface, name):
    return GLib.Variant("u", 4) if name == "version" else None


def on_control_call(_connection, _sender, _path, _interface, method, parameters, invocation):
    if method == "SetAnswer":
        answer["response"], answer["uris"] = parameters.unpack()
        invocation.return_value(None)
    else:
        invocation.return_value(GLib.Variant("(s)", (json.dumps(calls),)))


def main():
    return fake_bus_service.serve("org.freedesktop.portal.Desktop", [
        ("/org/freedesktop/portal/desktop", PORTAL_XML, on_portal_call, on_portal_property),
        ("/org/velamor/test/FakePortal", CONTROL_XML, on_control_call, None),
    ])


if __name__ == "__main__":
    sys.exit(main())
