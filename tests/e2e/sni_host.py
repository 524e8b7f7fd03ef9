#!/usr/bin/python3
# A minimal StatusNotifierItem tray host for the end-to-end checks, on the session bus.
#   sni_host.py serve FILE          owns org.kde.StatusNotifierWatcher, says a host is there and
#                                   writes "SERVICE PATH" of each item that registers into FILE
#   sni_host.py call FILE METHOD X Y  calls METHOD (Activate, ContextMenu, SecondaryActivate) on
#                                   the item recorded in FILE, as a panel does on a click at X, Y
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_INTERFACE = "org.kde.StatusNotifierItem"
INTROSPECTION = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""


def serve(record):
    items = []
    node = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION)

    def on_call(connection, sender, path, interface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            (service,) = params.unpack()
            # An item names its bus name, or only its object path on the caller's connection.
            if service.startswith("/"):
                name, item_path = sender, service
            else:
                name, item_path = service, "/StatusNotifierItem"
            items.append(name)
            with open(record, "w") as out:
                out.write(f"{name} {item_path}\n")
            connection.emit_signal(None, WATCHER_PATH, WATCHER, "StatusNotifierItemRegistered",
                                   GLib.Variant("(s)", (name,)))
        invocation.return_value(None)

    def on_property(connection, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", items)
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    def on_bus(connection, _name):
        connection.register_object(WATCHER_PATH, node.interfaces[0], on_call, on_property, None)

    def on_lost(_connection, _name):
        sys.exit("the watcher's name is taken")

    Gio.bus_own_name(Gio.BusType.SESSION, WATCHER, Gio.BusNameOwnerFlags.NONE, on_bus, None,
                     on_lost)
    GLib.MainLoop().run()


def call(record, method, x, y):
    with open(record) as source:
        name, path = source.read().split()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync(name, path, ITEM_INTERFACE, method, GLib.Variant("(ii)", (int(x), int(y))),
                  None, Gio.DBusCallFlags.NONE, 5000, None)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "serve":
        serve(sys.argv[2])
    elif len(sys.argv) == 6 and sys.argv[1] == "call":
        call(*sys.argv[2:])
    else:
        sys.exit("usage: sni_host.py serve FILE | call FILE METHOD X Y")
