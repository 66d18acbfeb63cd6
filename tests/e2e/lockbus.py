# lockbus.py — a desktop's lock as Hourvex reads it over D-Bus, for lock_question.sh: the
# screen saver's org.freedesktop.ScreenSaver on the session bus, or logind's session with its
# LockedHint on the bus named by DBUS_SYSTEM_BUS_ADDRESS. SIGUSR1 locks, SIGUSR2 unlocks; the
# file READY is written once the name is owned.
#   python3 lockbus.py saver|login READY
import signal
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
kind, ready = sys.argv[1], sys.argv[2]
SESSION = "/org/freedesktop/login1/session/_31"


class ScreenSaver(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/ScreenSaver")
        self.active = False

    @dbus.service.method("org.freedesktop.ScreenSaver", out_signature="b")
    def GetActive(self):
        return self.active

    @dbus.service.signal("org.freedesktop.ScreenSaver", signature="b")
    def ActiveChanged(self, active):
        pass

    def lock(self, locked):
        self.active = locked
        self.ActiveChanged(locked)


class Manager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/login1")

    @dbus.service.method("org.freedesktop.login1.Manager", in_signature="s", out_signature="o")
    def GetSession(self, name):
        return dbus.ObjectPath(SESSION)


class Session(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, SESSION)
        self.locked = False

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return dbus.Boolean(self.locked)

    @dbus.service.signal("org.freedesktop.DBus.Properties", signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    def lock(self, locked):
        self.locked = locked
        self.PropertiesChanged("org.freedesktop.login1.Session", {"LockedHint": dbus.Boolean(locked)}, [])


if kind == "saver":
    bus = dbus.SessionBus()
    name = dbus.service.BusName("org.freedesktop.ScreenSaver", bus)
    locker = ScreenSaver(bus)
else:
    bus = dbus.SystemBus()
    name = dbus.service.BusName("org.freedesktop.login1", bus)
    manager = Manager(bus)
    locker = Session(bus)

loop = GLib.MainLoop()
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, lambda: locker.lock(True) or True)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR2, lambda: locker.lock(False) or True)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: loop.quit() or False)
with open(ready, "w") as f:
    f.write("ready\n")
loop.run()
