#!/usr/bin/env bash
# The evening watch as a player leaves it running behind the browser. The clock asks the server for
# the town only when the player acts: opening the panel over an old town (a clock started with it
# open included), a press, the evening notification's « Actualiser la ville ». A server that never
# answers: the caption counts every second meanwhile, and the window closes within a second when
# asked, the feed whole and no temporary left. Then a faked evening from 22:00 to 01:00, 120 times
# faster, the panel shut and then open: one request as it opens, one for the notification's action
# (clicked twice), and none else, the attack included.
source "$(dirname "$0")/lib.sh"
on_a_private_bus "$@"
e2e_begin "$1"
TOOLS=$2

FIXTURE="$E2E_ROOT/tests/fixtures/city/town.xml"
start_feed_server --time-log "$SERVER_DIR/times.log" --feed "$FIXTURE" --lifetime 300
printf 'cle\n' >"$E2E_WORK/data/apikey_fr.txt"
printf 'http://127.0.0.1:%s\n' "$PORT" >"$E2E_WORK/data/feed_address.txt"

# --- started with the panel open: over a fresh town nothing is asked, over an old one once --------
cp "$FIXTURE" "$E2E_WORK/data/city_fr.xml"
touch -d '-20 minutes' "$E2E_WORK/data/city_fr.xml"
# A settings file of an older clock, with the key of the refresh it once made on its own: read
# without a word.
E2E_SETTINGS='actualisation_auto=1
panneau_ville=1'
start_clock
wait_for_requests 10 1 || fail "a clock started with its panel open over a town 20 minutes old did not ask for it"
# The next request waits its ten seconds after this one, across the restart (data/demandes.txt).
GW_LAST_REFRESH_PRESS=$(date +%s.%N)
sleep 2
[ "$(request_count)" -eq 1 ] || fail "$(request_count) requests for one opening"
stop_clock || fail "the clock did not stop cleanly"
! grep -q "Réglages" "$E2E_WORK/stderr.txt" || fail "the older clock's settings were complained of: $(cat "$E2E_WORK/stderr.txt")"
grep -q '^actualisation_auto=1$' "$E2E_WORK/data/settings.txt" || fail "the older clock's line was not kept"

# --- a server that never answers ---------------------------------------------------------------
cp "$FIXTURE" "$E2E_WORK/data/city_fr.xml"
echo hang >"$SERVER_DIR/control"
E2E_SETTINGS='panneau_ville=1'
start_clock
wait_for_countdown 10 "the clock never ticked"
[ "$(window_width)" = 968 ] || fail "the city panel was not opened from the settings"
sleep 1.5
[ "$(request_count)" -eq 1 ] || fail "the panel opened over a fresh town asked for it"
press_refresh
wait_for_requests 10 2 || fail "the press made no request"
previous=$(countdown_in_caption)
for second in 1 2 3 4; do
    sleep 1.05
    now=$(countdown_in_caption)
    [ $((previous - now)) -ge 1 ] && [ $((previous - now)) -le 2 ] ||
        fail "while the server said nothing the caption went from $previous to $now in a second"
    previous=$now
done
asked=$(date +%s%N)
"$TOOLS/gw_close_window" "$GW_WINDOW"
timeout 10 tail -s 0.02 --pid="$GW_PID" -f /dev/null || fail "still running 10 s after the window was closed"
ended=$(date +%s%N)
status=0
wait "$GW_PID" || status=$?
[ "$status" -eq 0 ] || fail "closing the window during a download gave status $status"
took_ms=$(((ended - asked) / 1000000))
echo "closed during a download in $took_ms ms"
[ "$took_ms" -le 1000 ] || fail "the clock took $took_ms ms to end after its window was closed"
cmp -s "$FIXTURE" "$E2E_WORK/data/city_fr.xml" || fail "the cut download changed the feed"
! ls "$E2E_WORK/data/" | grep -q "^city_fr\.xml\." || fail "a temporary file was left in data/"

# --- a faked evening: requests only for what the player did -------------------------------------
echo ok >"$SERVER_DIR/control"
# The hour's count of the runs above is the real day's; the faked evening starts its own.
rm -f "$E2E_WORK/data/city_fr.xml" "$SERVER_DIR/times.log" "$E2E_WORK/data/demandes.txt"
: >"$SERVER_DIR/requests.log"
notes="$E2E_WORK/notifications.jsonl"
# The first notification that offers the action (23:30's) has it clicked.
start_notification_service "$notes" 200 --click 1
E2E_SETTINGS=''
# 22:00 in Paris, given to libfaketime as the machine's zone reads it.
RATE=120
faked_start=$(TZ=Europe/Paris date -d '2026-12-16 22:00:00' +%s)
lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[ -n "$lib" ] || fail "libfaketime is not installed"
start_clock env LD_PRELOAD="$lib" "FAKETIME=@$(date -d "@$faked_start" '+%Y-%m-%d %H:%M:%S') x$RATE" FAKETIME_DONT_FAKE_MONOTONIC=1
# The faked clock starts with the process: its real start, from the kernel's record of it, to
# a hundredth of a second (a time taken here before the start would be late by however long a
# loaded machine takes to fork and load the clock, RATE times over).
real_start=$(/usr/bin/python3 - "$GW_PID" <<'PY2'
import os, sys, time
fields = open(f"/proc/{sys.argv[1]}/stat").read().rsplit(")", 1)[1].split()
boot = time.time() - float(open("/proc/uptime").read().split()[0])
print(f"{boot + int(fields[19]) / os.sysconf('SC_CLK_TCK'):.3f}")
PY2
)
# Sleeps until the faked clock reads $1 seconds after 22:00.
until_faked() {
    local wait
    wait=$(awk -v rs="$real_start" -v at="$1" -v rate="$RATE" -v now="$(date +%s.%N)" \
        'BEGIN { w = rs + at / rate - now; print (w > 0 ? w : 0) }')
    sleep "$wait"
}
until_faked 1800  # 22:30: half an hour with the panel shut and no town on disk
[ "$(request_count)" -eq 0 ] || fail "$(request_count) requests with the panel shut"
click_at 466 100
wait_for_width 968 "the upper arrow did not open the city panel"
until_faked 7800  # 00:10, in the attack: shut and opened again over a town 40 minutes old
click_at 466 100
wait_for_width 475 "the upper arrow did not shut the city panel"
click_at 466 100
wait_for_width 968 "the upper arrow did not open the city panel again"
until_faked 10800  # 01:00
stop_clock || fail "the clock did not stop cleanly"
faked=$(awk -v rs="$real_start" -v fs="$faked_start" -v rate="$RATE" '{ printf "%d\n", fs + ($1 - rs) * rate }' "$SERVER_DIR/times.log")
echo "requests at:" $(for t in $faked; do TZ=Europe/Paris date -d "@$t" +%H:%M:%S; done)
grep -q '"actions": \["actualiser", "Actualiser la ville"\]' "$notes" || fail "no notification offered the action: $(cat "$notes")"
/usr/bin/python3 - "$faked_start" "$RATE" $faked <<'PY' || fail "the requests came at the wrong moments"
import sys
start, rate = int(sys.argv[1]), int(sys.argv[2])
times = [int(t) - start for t in sys.argv[3:]]  # seconds after 22:00:00
# The panel opened at 22:30; the 23:30 notification's action clicked half a second (a minute of
# the faked clock) after it showed. The loop wakes at the wall clock's next second, which
# libfaketime does not shorten: up to a real second (RATE faked seconds) late, and a quarter more
# for a loaded machine, and a few faked seconds for the click to come back from the bus.
late, early = rate * 5 // 4, 5
plan = [1800, 5400 + rate // 2]
assert len(times) == len(plan), (times, plan)
for got, want in zip(times, plan):
    assert want - early <= got <= want + late + rate, (times, plan, got, want)
PY
echo "evening watch: ok"
