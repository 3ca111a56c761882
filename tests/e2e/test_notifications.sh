#!/usr/bin/env bash
# Desktop notifications as a player at another window gets them: the real binary under Xvfb, on a
# private session bus where a stand-in notification service logs every Notify call.
#   tests/e2e/test_notifications.sh path/to/gloamwatch
source "$(dirname "$0")/lib.sh"
on_a_private_bus "$@"
e2e_begin "$1"

# A feed that says the player is outside, written just now (libfaketime shows the clock the file's
# times shifted as its own, so the feed is as fresh for the clock as for us).
cat >"$E2E_WORK/data/city_fr.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<hordes><headers><game days="3" datetime="2026-12-16 23:29:00"/>
<owner><citizen name="Moi" out="1"/></owner></headers>
<data><city city="Ici" door="1" water="3"/><citizens><citizen name="Moi" out="1"/></citizens></data></hordes>
XML

log="$E2E_WORK/notifications.log"
start_notification_service "$log" 120

# 23:30:00 comes two seconds in: exactly one notification, and it tells the player to go home.
start_clock_at '2026-12-16 23:29:58'
sleep 4.5
stop_clock || fail "the clock did not stop cleanly"
[ -f "$log" ] || fail "no notification at all"
[ "$(wc -l <"$log")" -eq 1 ] || fail "expected one notification, got: $(cat "$log")"
/usr/bin/python3 - "$log" <<'PY' || fail "the notification does not say it: $(cat "$log")"
import json, sys
note = json.loads(open(sys.argv[1], encoding="utf-8").readline())
assert note["app"] == "Gloamwatch", note
assert note["summary"] == "Il est temps de rentrer", note
assert "Vous êtes encore dehors\u00a0: rentrez avant 23:45\u00a0!" in note["body"], note
assert note["urgency"] == 2, note  # critical: the player is outside
PY
! grep -q "Notifications du bureau" "$E2E_WORK/stderr.txt" || fail "complained with a service present"

# The lamp of the third row switches them off: the gate's alert then rings without a word.
rm -f "$log"
start_clock_at '2026-12-16 23:44:57'
wait_for_countdown 10 "no countdown in the caption"
click_at 25 350
sleep 4.5
stop_clock || fail "the clock did not stop cleanly"
[ ! -s "$log" ] || fail "notified with the option off: $(cat "$log")"

# No notification service on the session: one line on standard error, once, a note on the window
# in place of the credit lines, and on it goes. Two
# alerts: the 18:45 nightfall warning, then a search typed to end five seconds later.
kill "$SERVICE_PID"
wait "$SERVICE_PID" 2>/dev/null || true
start_clock_at '2026-12-16 18:44:58'
wait_for_countdown 10 "no countdown in the caption"
click_at 350 150
type_keys 0 0 0 0 0 5 Return
sleep 9
grep -Eq '^GW - (02:00:00|01:59:[0-5][0-9])$' <<<"$(caption)" ||
    fail "the typed search did not end and start over: $(caption)"
screenshot "$E2E_WORK/note.png"
note_pixels=$(convert "$E2E_WORK/note.png" -crop 420x50+35+415 +repage -fuzz 6% -fill black -opaque white \
    -fill white -opaque 'rgb(255,200,80)' -fill black +opaque white -format '%[fx:int(mean*w*h+0.5)]' info:)
[ "$note_pixels" -gt 100 ] || fail "no note on the window about the missing service ($note_pixels pixels of its colour)"
stop_clock || fail "the clock did not stop cleanly"
[ "$(grep -c '^Notifications du bureau indisponibles' "$E2E_WORK/stderr.txt")" -eq 1 ] ||
    fail "expected one line about the missing service, got: $(cat "$E2E_WORK/stderr.txt")"
# Neither a sound device nor notifications (switched off here, so that nothing but the alert can
# change the note; a missing service is the unit tests'): the 23:30 alert is written where the
# credits stand ("23:30 — Rentrez en ville !"), in place of the note that said there was no sound,
# and is still there a minute (of the game's clock, faked 10 times faster) later.
notes_in() {
    convert "$1" -crop 420x50+35+415 +repage -fuzz 6% -fill black -opaque white -fill white \
        -opaque 'rgb(255,200,80)' -fill black +opaque white "png:$2"
}
note_changed() {
    screenshot "$E2E_WORK/rang.png"
    notes_in "$E2E_WORK/rang.png" "$E2E_WORK/rang_note.png"
    [ "$(differing_pixels "$E2E_WORK/silent_note.png" "$E2E_WORK/rang_note.png")" -gt 100 ]
}
lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
E2E_SETTINGS='notifications=0'
start_clock env SDL_AUDIODRIVER=no-such-driver LD_PRELOAD="$lib" \
    "FAKETIME=@$(date -d "@$(TZ=Europe/Paris date -d '2026-12-16 23:29:00' +%s)" '+%Y-%m-%d %H:%M:%S') x10" \
    FAKETIME_DONT_FAKE_MONOTONIC=1
wait_for_countdown 10 "no countdown in the caption"
sleep 0.5
screenshot "$E2E_WORK/silent.png"
notes_in "$E2E_WORK/silent.png" "$E2E_WORK/silent_note.png"
wait_for 10 note_changed || fail "the alert that neither sounded nor was notified is not written on the window"
sleep 7  # a minute of the faked clock
screenshot "$E2E_WORK/later.png"
notes_in "$E2E_WORK/later.png" "$E2E_WORK/later_note.png"
[ "$(differing_pixels "$E2E_WORK/rang_note.png" "$E2E_WORK/later_note.png")" -eq 0 ] ||
    fail "the alert written on the window did not stay a minute"
stop_clock || fail "the clock did not stop cleanly"
echo "PASS: notifications"
