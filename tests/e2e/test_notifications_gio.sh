#!/usr/bin/env bash
# GIO is loaded for the notifications alone, the first time one goes out: an idle clock does not map
# it, the first alert loads it and is notified, and so is the next one; a libgio that cannot be
# loaded leaves the notifications unavailable, said once, and the clock counting on. The real binary
# under Xvfb, on a private session bus with the stand-in notification service.
#   tests/e2e/test_notifications_gio.sh path/to/gloamwatch
source "$(dirname "$0")/lib.sh"
on_a_private_bus "$@"
e2e_begin "$1"

gio_mapped() {
    grep -q '/libgio-2\.0\.so' "/proc/$GW_PID/maps"
}

log="$E2E_WORK/notifications.log"
start_notification_service "$log" 120

# 23:30:00 comes five seconds in.
start_clock_at '2026-12-16 23:29:55'
wait_for_countdown 10 "no countdown in the caption"
sleep 1
[ ! -s "$log" ] || fail "a notification before the alert: $(cat "$log")"
! gio_mapped || fail "the idle clock maps GIO before any notification: $(grep libgio "/proc/$GW_PID/maps")"
wait_for 10 test -s "$log" || fail "no notification at 23:30"
gio_mapped || fail "notified without GIO mapped: what sent it?"
# The next notice goes on the connection the first one made: a search typed to end five seconds on.
click_at 350 150
type_keys 0 0 0 0 0 5 Return
wait_for 12 bash -c "[ \"\$(wc -l <'$log')\" -ge 2 ]" || fail "no second notification: $(cat "$log")"
stop_clock || fail "the clock did not stop cleanly"
/usr/bin/python3 - "$log" <<'PY' || fail "the notifications do not say it: $(cat "$log")"
import json, sys
notes = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
assert len(notes) == 2, notes
assert notes[0]["summary"] == "Il est temps de rentrer", notes[0]
assert all(note["app"] == "Gloamwatch" for note in notes), notes
assert notes[1]["summary"] != notes[0]["summary"], notes
PY
! grep -q "Notifications du bureau" "$E2E_WORK/stderr.txt" || fail "complained with a service present"

# A libgio-2.0.so.0 that is no library, found first by the loader: the same two alerts, one line on
# standard error, no notification, and the clock goes on.
rm -f "$log"
mkdir "$E2E_WORK/broken"
echo "not a library" >"$E2E_WORK/broken/libgio-2.0.so.0"
start_clock_at '2026-12-16 23:29:55' "LD_LIBRARY_PATH=$E2E_WORK/broken"
wait_for_countdown 10 "no countdown in the caption with a broken libgio"
wait_for 10 grep -q '^Notifications du bureau indisponibles' "$E2E_WORK/stderr.txt" ||
    fail "a libgio that cannot be loaded was not said"
click_at 350 150
type_keys 0 0 0 0 0 5 Return
sleep 7
grep -Eq '^GW - (02:00:00|01:59:[0-5][0-9])$' <<<"$(caption)" ||
    fail "the typed search did not end and start over with a broken libgio: $(caption)"
! gio_mapped || fail "GIO mapped after all"
stop_clock || fail "the clock did not stop cleanly with a broken libgio"
[ ! -s "$log" ] || fail "notified through a libgio that cannot be loaded: $(cat "$log")"
[ "$(grep -c '^Notifications du bureau indisponibles : GIO ne se charge pas (' "$E2E_WORK/stderr.txt")" -eq 1 ] ||
    fail "expected one line about GIO, got: $(cat "$E2E_WORK/stderr.txt")"
echo "PASS: notifications load GIO at the first"
