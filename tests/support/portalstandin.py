#!/usr/bin/python3
"""Stand-in for the desktop's screenshot portal, on the session bus named by
DBUS_SESSION_BUS_ADDRESS (a private bus the test started).

Owns org.freedesktop.portal.Desktop and serves
org.freedesktop.portal.Screenshot.Screenshot at /org/freedesktop/portal/desktop.
Each request is appended as one JSON line to the log file (sender, parent
window, options, the request path). How it answers is read from the control
file at each request:

  picture <file>   a fresh copy of <file> in the picture folder, answered as
                   Response(0, {"uri": "file://..."})
  deny             Response(1, {})   (the user said no)
  refuse           Response(2, {})   (the portal failed)
  silent           no answer at all

The answer comes a moment after the method has returned the request path, as
real portals do. "READY" on stdout once the name is owned.
"""
import argparse
import json
import os
import shutil
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

BUS_NAME = "org.freedesktop.portal.Desktop"
OBJECT_PATH = "/org/freedesktop/portal/desktop"
SCREENSHOT = "org.freedesktop.portal.Screenshot"
REQUEST = "org.freedesktop.portal.Request"

args = None
count = 0


class Request(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.closed = False

    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass

    @dbus.service.method(REQUEST, in_signature="", out_signature="")
    def Close(self):
        self.closed = True
        log({"closed": self._object_path})


def log(entry):
    with open(args.log, "a", encoding="utf-8") as f:
        f.write(json.dumps(entry) + "\n")


def mode():
    try:
        with open(args.control, "r", encoding="utf-8") as f:
            return f.read().strip()
    except OSError:
        return "refuse"


def answer(request, how):
    if request.closed:
        return False
    if how.startswith("picture "):
        global count
        count += 1
        src = how[len("picture "):]
        dst = os.path.join(args.pictures, "screenshot-%d%s" % (count, os.path.splitext(src)[1]))
        shutil.copyfile(src, dst)
        request.Response(dbus.UInt32(0), dbus.Dictionary({"uri": "file://" + dst}, signature="sv"))
    elif how == "deny":
        request.Response(dbus.UInt32(1), dbus.Dictionary({}, signature="sv"))
    elif how != "silent":
        request.Response(dbus.UInt32(2), dbus.Dictionary({}, signature="sv"))
    return False


class Screenshot(dbus.service.Object):
    @dbus.service.method(SCREENSHOT, in_signature="sa{sv}", out_signature="o", sender_keyword="sender")
    def Screenshot(self, parent, options, sender=None):
        token = str(options.get("handle_token", "t%d" % count))
        path = "%s/request/%s/%s" % (OBJECT_PATH, sender[1:].replace(".", "_"), token)
        how = mode()
        log({"sender": sender, "parent": str(parent), "path": path, "mode": how,
             "options": {str(k): (bool(v) if isinstance(v, dbus.Boolean) else str(v))
                         for k, v in options.items()}})
        request = Request(self.connection, path)
        GLib.timeout_add(50, answer, request, how)
        return dbus.ObjectPath(path)

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == SCREENSHOT and name == "version":
            return dbus.UInt32(2)
        raise dbus.exceptions.DBusException("no such property", name="org.freedesktop.DBus.Error.InvalidArgs")


def main():
    global args
    p = argparse.ArgumentParser()
    p.add_argument("--control", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--pictures", required=True)
    args = p.parse_args()
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(BUS_NAME, bus, do_not_queue=True)
    Screenshot(bus, OBJECT_PATH)
    print("READY", flush=True)
    loop = GLib.MainLoop()
    try:
        loop.run()
    finally:
        del name


if __name__ == "__main__":
    sys.exit(main())
