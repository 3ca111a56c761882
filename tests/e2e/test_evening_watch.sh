#!/usr/bin/env bash
# The evening watch as a player leaves it running behind the browser. A server that never answers:
# the caption counts every second meanwhile, and the window closes within a second when asked,
# the feed whole and no temporary left. Then, on a faked evening running sixty times faster, the
# town refreshed by itself: at start-up, every ten minutes while the panel is open, five minutes
# before each evening alert, never twice within a minute and never during the attack.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
TOOLS=$2

FIXTURE="$E2E_ROOT/tests/fixtures/city/town.xml"
start_feed_server --time-log "$SERVER_DIR/times.log" --feed "$FIXTURE" --lifetime 240
printf 'cle\n' >"$E2E_WORK/data/apikey_fr.txt"
printf 'http://127.0.0.1:%s\n' "$PORT" >"$E2E_WORK/data/feed_address.txt"

# --- a server that never answers ---------------------------------------------------------------
cp "$FIXTURE" "$E2E_WORK/data/city_fr.xml"
echo hang >"$SERVER_DIR/control"
E2E_SETTINGS='actualisation_auto=0
panneau_ville=1'
start_clock
wait_for_countdown 10 "the clock never ticked"
[ "$(window_width)" = 968 ] || fail "the city panel was not opened from the settings"
click_at 600 300
wait_for_requests 10 1 || fail "the press made no request"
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

# --- the town refreshed by itself over a faked evening ------------------------------------------
echo ok >"$SERVER_DIR/control"
rm -f "$E2E_WORK/data/city_fr.xml" "$SERVER_DIR/times.log"
E2E_SETTINGS='panneau_ville=1'
# 23:22 in Paris, the game's evening, given to libfaketime as the machine's zone reads it.
faked_start=$(TZ=Europe/Paris date -d '2026-12-16 23:22:00' +%s)
lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[ -n "$lib" ] || fail "libfaketime is not installed"
start_clock env LD_PRELOAD="$lib" "FAKETIME=@$(date -d "@$faked_start" '+%Y-%m-%d %H:%M:%S') x60" FAKETIME_DONT_FAKE_MONOTONIC=1
# The faked clock starts with the process: its real start, from the kernel's record of it, to
# a hundredth of a second (a time taken here before the start would be late by however long a
# loaded machine takes to fork and load the clock, sixty times over).
real_start=$(/usr/bin/python3 - "$GW_PID" <<'PY2'
import os, sys, time
fields = open(f"/proc/{sys.argv[1]}/stat").read().rsplit(")", 1)[1].split()
boot = time.time() - float(open("/proc/uptime").read().split()[0])
print(f"{boot + int(fields[19]) / os.sysconf('SC_CLK_TCK'):.3f}")
PY2
)
sleep 82  # to 00:44 of the faked night
stop_clock || fail "the clock did not stop cleanly"
[ -s "$SERVER_DIR/times.log" ] || fail "the clock never refreshed the town by itself"
# Each request's faked clock time, from its real time sixty times faster since the start.
faked=$(awk -v rs="$real_start" -v fs="$faked_start" '{ printf "%d\n", fs + ($1 - rs) * 60 }' "$SERVER_DIR/times.log")
echo "automatic requests at:" $(for t in $faked; do TZ=Europe/Paris date -d "@$t" +%H:%M:%S; done)
/usr/bin/python3 - "$faked_start" $faked <<'PY' || fail "the automatic refreshes came at the wrong moments"
import sys
start = int(sys.argv[1])
times = [int(t) - start for t in sys.argv[2:]]  # seconds after 23:22:00
# Start-up (no feed), 23:25 (before the 23:30 alert), 23:35 (ten minutes on, the panel open),
# 23:40 (before the gate at 23:45), 23:50, then nothing until the attack is over at 00:40.
expected = [0, 180, 780, 1080, 1680, 4680]
slack = 45  # a Tick is 15 faked seconds, and the start is known to a hundredth of a second
assert len(times) == len(expected), (times, expected)
for got, want in zip(times, expected):
    assert abs(got - want) <= slack, (times, expected)
assert all(b - a >= 60 - slack for a, b in zip(times, times[1:])), times
assert not any(2280 + slack < t < 4680 - slack for t in times), "a request during the attack"
PY
echo "evening watch: ok"
