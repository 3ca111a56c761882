#!/usr/bin/env bash
# The game's midnight is Paris's: on a machine in Montreal or in Tokyo, the clock tells the player
# to go home at 23:30 in Paris, that the gates close at 23:45 and that the attack starts at 00:00,
# each as one desktop notification at its moment (the real binary under Xvfb, the time faked with
# libfaketime, a stand-in notification service on a private session bus).
#   tests/e2e/test_paris_time.sh path/to/gloamwatch
source "$(dirname "$0")/lib.sh"
on_a_private_bus "$@"
e2e_begin "$1"

log="$E2E_WORK/notifications.log"
start_notification_service "$log" 240

for zone in America/Montreal Asia/Tokyo; do
    for moment in "23:29:57|Il est temps de rentrer" "23:44:57|La porte se ferme maintenant" "23:59:57|La horde attaque !"; do
        paris=${moment%%|*}
        summary=${moment#*|}
        instant=$(TZ=Europe/Paris date -d "2026-12-16 $paris" +%s)
        rm -f "$log"
        # Three seconds before the moment in Paris (a slow start must not pass it); the machine on
        # the other side of the world. Once the alert is out, two seconds more, in which a second
        # notification would show.
        TZ=$zone start_clock_at "2026-12-16 $paris"
        wait_for 10 test -s "$log" || true
        sleep 2
        stop_clock || fail "$zone, $paris: the clock did not stop cleanly"
        [ -s "$log" ] || fail "$zone ($(TZ=$zone date -d "@$instant" +%H:%M:%S) there), Paris $paris: no notification"
        [ "$(wc -l <"$log")" -eq 1 ] || fail "$zone, Paris $paris: expected one notification, got: $(cat "$log")"
        /usr/bin/python3 - "$log" "$summary" <<'PY' || fail "$zone, Paris $paris: not the expected alert: $(cat "$log")"
import json, sys
note = json.loads(open(sys.argv[1], encoding="utf-8").readline())
assert note["summary"] == sys.argv[2], note
PY
    done
done
echo "PASS: Paris time"
