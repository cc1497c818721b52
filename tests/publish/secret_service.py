#!/usr/bin/python3
"""A small in-memory Secret Service (org.freedesktop.secrets) for the tests.

Serves the D-Bus session bus given by --bus with the "plain" session
algorithm, one unlocked collection (alias "default") and its items. Prints
"READY" once it owns the name. Every stored item's label and attributes (never
its secret) are appended to --log.
"""

import argparse
import itertools
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

BASE = "/org/freedesktop/secrets"
COLLECTION = BASE + "/collection/login"
SERVICE_IFACE = "org.freedesktop.Secret.Service"
COLLECTION_IFACE = "org.freedesktop.Secret.Collection"
ITEM_IFACE = "org.freedesktop.Secret.Item"
SESSION_IFACE = "org.freedesktop.Secret.Session"
PROPS_IFACE = "org.freedesktop.DBus.Properties"


class NotSupported(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.DBus.Error.NotSupported"


class NoSuchObject(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.Secret.Error.NoSuchObject"


class WithProperties(dbus.service.Object):
    interface = None

    def properties(self):
        return {}

    @dbus.service.method(PROPS_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.properties()[name]

    @dbus.service.method(PROPS_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties()

    @dbus.service.method(PROPS_IFACE, in_signature="ssv")
    def Set(self, interface, name, value):
        pass


class Item(WithProperties):
    def __init__(self, bus, path, store, label, attributes, secret):
        super().__init__(bus, path)
        self.path, self.store = path, store
        self.label, self.attributes, self.secret = label, attributes, secret

    def properties(self):
        return {
            "Locked": dbus.Boolean(False),
            "Label": dbus.String(self.label),
            "Attributes": dbus.Dictionary(self.attributes, signature="ss"),
            "Created": dbus.UInt64(0),
            "Modified": dbus.UInt64(0),
        }

    def secret_struct(self, session):
        return dbus.Struct((dbus.ObjectPath(session), dbus.ByteArray(b""),
                            dbus.ByteArray(self.secret), dbus.String("text/plain")),
                           signature="oayays")

    @dbus.service.method(ITEM_IFACE, in_signature="o", out_signature="(oayays)")
    def GetSecret(self, session):
        return self.secret_struct(session)

    @dbus.service.method(ITEM_IFACE, in_signature="(oayays)")
    def SetSecret(self, secret):
        self.secret = bytes(secret[2])

    @dbus.service.method(ITEM_IFACE, out_signature="o")
    def Delete(self):
        self.store.remove(self)
        return dbus.ObjectPath("/")


class Store:
    def __init__(self, bus, log):
        self.bus, self.log, self.items = bus, log, []
        self.numbers = itertools.count(1)

    def search(self, attributes):
        return [i for i in self.items
                if all(i.attributes.get(k) == v for k, v in attributes.items())]

    def create(self, label, attributes, secret, replace):
        if replace:
            for old in self.search(attributes):
                if old.attributes == attributes:
                    old.label, old.secret = label, secret
                    self.note(old)
                    return old
        item = Item(self.bus, "%s/%d" % (COLLECTION, next(self.numbers)), self, label,
                    attributes, secret)
        self.items.append(item)
        self.note(item)
        return item

    def remove(self, item):
        self.items.remove(item)
        item.remove_from_connection()
        self.log.write("REMOVE %s\n" % sorted(item.attributes.items()))
        self.log.flush()

    def note(self, item):
        self.log.write("STORE %r %s\n" % (item.label, sorted(item.attributes.items())))
        self.log.flush()


class Collection(WithProperties):
    SUPPORTS_MULTIPLE_OBJECT_PATHS = True

    def __init__(self, bus, store):
        super().__init__(bus, COLLECTION)
        # libsecret addresses the default collection by its alias path.
        self.add_to_connection(bus, BASE + "/aliases/default")
        self.store = store

    def properties(self):
        return {
            "Items": dbus.Array([i.path for i in self.store.items], signature="o"),
            "Label": dbus.String("Login"),
            "Locked": dbus.Boolean(False),
            "Created": dbus.UInt64(0),
            "Modified": dbus.UInt64(0),
        }

    @dbus.service.method(COLLECTION_IFACE, in_signature="a{sv}(oayays)b", out_signature="oo")
    def CreateItem(self, properties, secret, replace):
        label = str(properties.get("org.freedesktop.Secret.Item.Label", ""))
        attributes = {str(k): str(v) for k, v in
                      properties.get("org.freedesktop.Secret.Item.Attributes", {}).items()}
        item = self.store.create(label, attributes, bytes(secret[2]), bool(replace))
        return dbus.ObjectPath(item.path), dbus.ObjectPath("/")

    @dbus.service.method(COLLECTION_IFACE, in_signature="a{ss}", out_signature="ao")
    def SearchItems(self, attributes):
        return dbus.Array([i.path for i in self.store.search(attributes)], signature="o")


class Session(dbus.service.Object):
    @dbus.service.method(SESSION_IFACE)
    def Close(self):
        self.remove_from_connection()


class Service(WithProperties):
    def __init__(self, bus, store):
        super().__init__(bus, BASE)
        self.bus, self.store = bus, store
        self.sessions = itertools.count(1)

    def properties(self):
        return {"Collections": dbus.Array([COLLECTION], signature="o")}

    def item(self, path):
        for i in self.store.items:
            if i.path == path:
                return i
        raise NoSuchObject(path)

    @dbus.service.method(SERVICE_IFACE, in_signature="sv", out_signature="vo")
    def OpenSession(self, algorithm, data):
        if algorithm != "plain":
            raise NotSupported("only plain")
        path = "%s/session/%d" % (BASE, next(self.sessions))
        Session(self.bus, path)
        return dbus.String("", variant_level=1), dbus.ObjectPath(path)

    @dbus.service.method(SERVICE_IFACE, in_signature="a{ss}", out_signature="aoao")
    def SearchItems(self, attributes):
        found = [i.path for i in self.store.search(attributes)]
        return dbus.Array(found, signature="o"), dbus.Array([], signature="o")

    @dbus.service.method(SERVICE_IFACE, in_signature="ao", out_signature="aoo")
    def Unlock(self, objects):
        return dbus.Array(objects, signature="o"), dbus.ObjectPath("/")

    @dbus.service.method(SERVICE_IFACE, in_signature="ao", out_signature="aoo")
    def Lock(self, objects):
        return dbus.Array([], signature="o"), dbus.ObjectPath("/")

    @dbus.service.method(SERVICE_IFACE, in_signature="aoo", out_signature="a{o(oayays)}")
    def GetSecrets(self, items, session):
        return dbus.Dictionary({p: self.item(p).secret_struct(session) for p in items},
                               signature="o(oayays)")

    @dbus.service.method(SERVICE_IFACE, in_signature="s", out_signature="o")
    def ReadAlias(self, name):
        return dbus.ObjectPath(COLLECTION if name == "default" else "/")

    @dbus.service.method(SERVICE_IFACE, in_signature="so")
    def SetAlias(self, name, collection):
        pass

    @dbus.service.method(SERVICE_IFACE, in_signature="a{sv}s", out_signature="oo")
    def CreateCollection(self, properties, alias):
        return dbus.ObjectPath(COLLECTION), dbus.ObjectPath("/")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bus", required=True)
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(args.bus)
    log = open(args.log, "a")
    store = Store(bus, log)
    Service(bus, store)
    Collection(bus, store)
    name = dbus.service.BusName("org.freedesktop.secrets", bus, do_not_queue=True)
    print("READY", flush=True)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, loop.quit)
    loop.run()
    del name


if __name__ == "__main__":
    sys.exit(main())
