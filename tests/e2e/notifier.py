# notifier.py — the test's side of the StatusNotifierItem protocol, as a host reads an item.
#   notifier.py items                       the watcher's registered items, one a line
#   notifier.py host                        0 when the watcher says a host is registered
#   notifier.py show ITEM                   Title, Status, Category, ItemIsMenu and ToolTip
#   notifier.py pixmaps ITEM FILE           the IconPixmap sizes, each as "W H" and its pixels
#   notifier.py activate ITEM               calls Activate(0, 0), as a host's left click does
# ITEM is what the watcher lists: a bus name, with or without an object path after it.
import sys

import dbus

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM_INTERFACE = "org.kde.StatusNotifierItem"


def watcher_property(bus, name):
    proxy = bus.get_object(WATCHER, "/StatusNotifierWatcher")
    return proxy.Get(WATCHER, name, dbus_interface=dbus.PROPERTIES_IFACE)


def item_proxy(bus, item):
    service, _, path = item.partition("/")
    return bus.get_object(service, "/" + path if path else "/StatusNotifierItem")


def main():
    bus = dbus.SessionBus()
    command = sys.argv[1]
    try:
        if command == "items":
            for item in watcher_property(bus, "RegisteredStatusNotifierItems"):
                print(item)
        elif command == "host":
            return 0 if watcher_property(bus, "IsStatusNotifierHostRegistered") else 1
        elif command == "show":
            props = item_proxy(bus, sys.argv[2]).GetAll(ITEM_INTERFACE, dbus_interface=dbus.PROPERTIES_IFACE)
            for name in ("Title", "Status", "Category", "ItemIsMenu"):
                print("%s=%s" % (name, props[name]))
            print("ToolTip=%s" % props["ToolTip"][2])
        elif command == "pixmaps":
            proxy = item_proxy(bus, sys.argv[2])
            pixmaps = proxy.Get(ITEM_INTERFACE, "IconPixmap", dbus_interface=dbus.PROPERTIES_IFACE)
            with open(sys.argv[3], "w") as out:
                for width, height, data in pixmaps:
                    data = bytes(data)
                    out.write("%d %d\n" % (width, height))
                    for y in range(height):
                        row = data[y * width * 4:(y + 1) * width * 4]
                        out.write(" ".join(row[x * 4:x * 4 + 4].hex().upper() for x in range(width)) + "\n")
        elif command == "activate":
            item_proxy(bus, sys.argv[2]).Activate(0, 0, dbus_interface=ITEM_INTERFACE)
        else:
            print("unknown command " + command, file=sys.stderr)
            return 2
    except dbus.DBusException as error:
        print(error.get_dbus_message(), file=sys.stderr)
        return 1
    return 0


sys.exit(main())
