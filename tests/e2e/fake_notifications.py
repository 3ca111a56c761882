#!/usr/bin/python3
"""A stand-in for the desktop's notification service on a private session bus, for the tests.

It owns org.freedesktop.Notifications, answers as a notification daemon does, and appends each
Notify call to --log as one JSON object a line (app name, summary, body). It writes "ready" to
--ready once it owns the name, and stops by itself after --lifetime seconds. With --answer silent
it never answers a call (a service that hangs), with --answer slow it answers each after 5 s,
with --answer error it answers each Notify with an error. With --screensaver-log it also stands in
for the desktop's screensaver (org.freedesktop.ScreenSaver and org.gnome.ScreenSaver) and appends
every call made to it, whatever its method, to that log.
With --click N, the N-th notification that offers actions has its first action clicked half a second
after it is shown, and the click said twice (as a service may repeat a signal): the clock must ask once.
"""

import argparse
import json

import dbus
import dbus.lowlevel
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


class Notifications(dbus.service.Object):
    def __init__(self, bus, log, answer, click):
        super().__init__(bus, PATH)
        self.log = log
        self.answer = answer
        self.click = click
        self.with_actions = 0
        self.next_id = 1

    def reply(self, ok, value, err=None):
        if self.answer == "error" and err is not None:
            err(dbus.exceptions.DBusException("notifications are switched off",
                                              name="org.freedesktop.Notifications.Error.Refused"))
            return
        if self.answer == "silent":
            return
        if self.answer == "slow":
            GLib.timeout_add(5000, lambda: ok(value) and False)
            return
        ok(value)

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u",
                         async_callbacks=("ok", "err"))
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout, ok, err):
        with open(self.log, "a", encoding="utf-8") as log:
            urgency = int(hints["urgency"]) if "urgency" in hints else None
            log.write(json.dumps({"app": str(app_name), "summary": str(summary), "body": str(body),
                                  "urgency": urgency, "actions": [str(a) for a in actions]},
                                 ensure_ascii=False) + "\n")
        self.next_id += 1
        notification_id = self.next_id - 1
        self.reply(ok, dbus.UInt32(notification_id), err)
        if len(actions) >= 2:
            self.with_actions += 1
            if self.with_actions == self.click:
                key = str(actions[0])
                GLib.timeout_add(500, lambda: self.clicked(notification_id, key))

    def clicked(self, notification_id, key):
        for _ in range(2):
            self.ActionInvoked(dbus.UInt32(notification_id), key)
        return False

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, notification_id, action_key):
        pass

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body", "actions"]

    @dbus.service.method(NAME, in_signature="", out_signature="ssss", async_callbacks=("ok", "err"))
    def GetServerInformation(self, ok, err):
        self.reply(lambda value: ok(*value), ("gloamwatch-test", "gloamwatch", "1", "1.2"))

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--ready", required=True)
    parser.add_argument("--lifetime", type=float, default=120.0)
    parser.add_argument("--answer", choices=["at-once", "slow", "silent", "error"], default="at-once")
    parser.add_argument("--screensaver-log")
    parser.add_argument("--click", type=int, default=0)
    options = parser.parse_args()

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    screensavers = []
    if options.screensaver_log:
        open(options.screensaver_log, "a", encoding="utf-8").close()

        def record(connection, message):
            if message.get_type() == 1 and "ScreenSaver" in (message.get_interface() or "") + (
                    message.get_path() or ""):
                with open(options.screensaver_log, "a", encoding="utf-8") as log:
                    log.write(json.dumps({"interface": message.get_interface(), "member": message.get_member(),
                                          "sender": message.get_sender()}) + "\n")
            return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED

        bus.add_message_filter(record)
        screensavers = [dbus.service.BusName(n, bus, do_not_queue=True)
                        for n in ("org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver")]
    service = Notifications(bus, options.log, options.answer, options.click)
    loop = GLib.MainLoop()
    GLib.timeout_add(int(options.lifetime * 1000), loop.quit)
    with open(options.ready, "w", encoding="utf-8") as ready:
        ready.write("ready\n")
    loop.run()
    del service, name, screensavers


if __name__ == "__main__":
    main()
