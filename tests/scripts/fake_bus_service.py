"""Serves the objects of a fake desktop service on the session bus under its well-known name,
until the name is lost. Shared by the fake services the script tests start."""

import sys

from gi.repository import Gio, GLib


def serve(name, objects):
    """objects: (path, introspection XML of one interface, method handler, property handler or
    None). Returns 1 once the name is taken by someone else or lost."""
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    for path, xml, on_call, on_property in objects:
        interface = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
        bus.register_object(path, interface, on_call, on_property, None)

    def lost(*_):
        print(f"{name} is taken", file=sys.stderr)
        loop.quit()

    Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.DO_NOT_QUEUE, None, lost)
    loop.run()
    return 1
