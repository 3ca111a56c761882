#!/usr/bin/env bash
# The game's midnight is Paris's: on a machine in Montreal or in Tokyo, the clock tells the player
# to go home at 23:30 in Paris, that the gates close at 23:45 and that the attack starts at 00:00,
# each as one desktop notification at its moment (the real binary under Xvfb, the time faked with
# libfaketime, a stand-in notification service on a private session bus).
#   tests/e2e/test_paris_time.sh path/to/gloamwatch
if [ -z "${GW_PRIVATE_BUS:-}" ]; then
    GW_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

log="$E2E_WORK/notifications.log"
/usr/bin/python3 "$E2E_ROOT/tests/e2e/fake_notifications.py" --log "$log" \
    --ready "$E2E_WORK/service-ready" --lifetime 240 &
E2E_PIDS+=($!)
wait_for 15 test -f "$E2E_WORK/service-ready" || fail "the notification service did not start"

for zone in America/Montreal Asia/Tokyo; do
    for moment in "23:29:55|Il est temps de rentrer" "23:44:55|La porte se ferme maintenant" "23:59:55|La horde attaque !"; do
        paris=${moment%%|*}
        summary=${moment#*|}
        instant=$(TZ=Europe/Paris date -d "2026-12-16 $paris" +%s)
        rm -f "$log"
        # Five seconds before the moment in Paris (a slow start must not pass it); the machine on
        # the other side of the world.
        TZ=$zone start_clock_at "2026-12-16 $paris"
        sleep 8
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
