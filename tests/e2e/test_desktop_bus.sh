#!/usr/bin/env bash
# The clock and the desktop's session bus: it never asks the screensaver to stay off nor simulates
# activity, while its own notifications still go out; a bus that accepts and never answers holds
# neither the window (within 2 s) nor SIGTERM (within 1 s); SIGTERM at any moment of the start ends
# it within a second; a notification service that answers with errors is said once; and nothing it
# started is left once it quits, with a session bus or without one (no bus is started for it).
#   tests/e2e/test_desktop_bus.sh path/to/gloamwatch
source "$(dirname "$0")/lib.sh"
on_a_private_bus "$@"
e2e_begin "$1"

log="$E2E_WORK/notifications.log"
screensaver="$E2E_WORK/screensaver.log"

# Every process that carries this run's mark in its environment: the clock, and anything started
# from it, however far it went (a daemon that left its parent keeps its environment).
MARK="GW_E2E_MARK=$$-$RANDOM"
marked_processes() {
    grep -lsz "^$MARK\$" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 | sort -n || true
}
names_of() {
    local pid
    for pid in "$@"; do
        echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    done
}
nothing_left() {
    local left
    left=$(marked_processes)
    [ -z "$left" ] || fail "$1: left running after the clock quit: $(names_of $left)"
}
seconds_since() {
    awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { print b - a }'
}
below() {
    awk -v t="$1" -v limit="$2" 'BEGIN { exit !(t < limit) }'
}

# 1. The screensaver left alone for a whole minute of the clock's (its activity was simulated every
#    30 s), across an alert whose notification still goes out.
rm -f "$E2E_WORK/service-ready"
start_notification_service "$log" 120 --screensaver-log "$screensaver"
start_clock_at '2026-12-16 23:29:57' env "$MARK"
wait_for 10 grep -q "Il est temps de rentrer" "$log" || fail "the 23:30 notification was not sent: $(cat "$log")"
sleep 35
[ ! -s "$screensaver" ] || fail "the clock called the screensaver: $(cat "$screensaver")"
stop_within_a_second "with a session bus"
nothing_left "with a session bus"
kill "$SERVICE_PID"
wait "$SERVICE_PID" 2>/dev/null || true

# 2. A service that answers every notice with an error: said once, with what to do, however many
#    notices it refuses.
rm -f "$log"
start_notification_service "$log" 120 --answer error
start_clock_at '2026-12-16 23:29:57'
wait_for_countdown 10
click_at 350 150
type_keys 0 0 0 0 0 6 Return
notices_asked() {
    [ "$(cat "$log" 2>/dev/null | wc -l)" -ge "$1" ]
}
wait_for 15 notices_asked 2 ||
    fail "the second notice was not asked for: $(cat "$log")"
sleep 1
stop_clock || fail "the clock did not stop cleanly after refused notices"
[ "$(grep -c "refusées" "$E2E_WORK/stderr.txt")" -eq 1 ] ||
    fail "a refusing service was not said exactly once: $(cat "$E2E_WORK/stderr.txt")"
grep -q "^Notifications du bureau refusées .*switched off.*éteignez la lampe" "$E2E_WORK/stderr.txt" ||
    fail "the refusal's words: $(cat "$E2E_WORK/stderr.txt")"
! grep -q "indisponibles" "$E2E_WORK/stderr.txt" || fail "a refusing service taken for a missing one"
kill "$SERVICE_PID"
wait "$SERVICE_PID" 2>/dev/null || true

# 3. A session bus that accepts connections and never answers, as the clock starts and as it
#    rings: the window within 2 s, the caption moving, SIGTERM within a second.
stalled="$E2E_WORK/stalled-bus"
/usr/bin/python3 - "$stalled" <<'PY' &
import socket, sys, time
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(16)
held = []
while True:
    connection, _ = server.accept()
    held.append(connection)  # accepted, never read, never answered
PY
E2E_PIDS+=($!)
wait_for 5 test -S "$stalled" || fail "the stalled bus did not start"
for moment in start alert; do
    started=$(date +%s.%N)
    start_clock_at '2026-12-16 23:29:58' env "DBUS_SESSION_BUS_ADDRESS=unix:path=$stalled" "$MARK"
    took=$(seconds_since "$started")
    below "$took" 2 || fail "a stalled bus at $moment: the window came after $took s"
    if [ "$moment" = alert ]; then
        wait_for_countdown 10
        first=$(caption)
        sleep 3  # across 23:30: the notifier is connecting to the stalled bus
        [ "$(caption)" != "$first" ] || fail "a stalled bus: the caption stood still at $first"
    fi
    stop_within_a_second "a stalled bus at $moment"
    nothing_left "a stalled bus at $moment"
done

# 4. SIGTERM at any moment of the start: the clock is gone within a second of it.
for delay in 0 0.02 0.05 0.1 0.2 0.3 0.5 0.8; do
    (cd "$E2E_WORK" && exec env "$MARK" "$GW_BINARY" >"$E2E_WORK/stdout.txt" 2>"$E2E_WORK/stderr.txt") &
    GW_PID=$!
    E2E_PIDS+=("$GW_PID")
    sleep "$delay"
    sent=$(date +%s.%N)
    kill -TERM "$GW_PID" 2>/dev/null || true
    status=0
    wait "$GW_PID" || status=$?
    took=$(seconds_since "$sent")
    below "$took" 1 || fail "SIGTERM $delay s into the start: the clock took $took s to end"
    # Ended in order (0) or, before it could hold the signal, by it (143).
    [ "$status" -eq 0 ] || [ "$status" -eq 143 ] || fail "SIGTERM $delay s into the start: status $status"
done
nothing_left "SIGTERM at start"

# 5. No session bus at all: notifications said unavailable, and no bus started for the clock (a
#    bus started through X would outlive it).
#    A bus client without an address runs dbus-launch from the PATH: a stand-in there says whether
#    anything did.
mkdir -p "$E2E_WORK/bin"
printf '#!/bin/sh\necho "$*" >>"%s/dbus-launch.log"\nexit 1\n' "$E2E_WORK" >"$E2E_WORK/bin/dbus-launch"
chmod +x "$E2E_WORK/bin/dbus-launch"
start_clock_at '2026-12-16 23:29:58' env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR \
    "PATH=$E2E_WORK/bin:$PATH" "$MARK"
wait_for 10 grep -q "Notifications du bureau indisponibles" "$E2E_WORK/stderr.txt" ||
    fail "no bus: notifications not said unavailable after the 23:30 alert"
sleep 1
[ "$(marked_processes)" = "$GW_PID" ] || fail "no bus: the clock started $(names_of $(marked_processes))"
[ ! -e "$E2E_WORK/dbus-launch.log" ] || fail "no bus: a bus was started: dbus-launch $(cat "$E2E_WORK/dbus-launch.log")"
stop_within_a_second "no session bus"
nothing_left "no session bus"
echo "PASS: desktop bus"
