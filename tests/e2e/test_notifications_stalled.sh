#!/usr/bin/env bash
# A desktop bus or notification service that stalls never holds the clock: a service that never
# answers, one that answers in 5 s, and a session bus stopped (SIGSTOP) as the alert comes. Each
# time the caption goes on changing every second, the next alert's notification is sent, and
# SIGTERM ends the clock within a second.
#   tests/e2e/test_notifications_stalled.sh path/to/gloamwatch
source "$(dirname "$0")/lib.sh"
on_a_private_bus "$@"
e2e_begin "$1"

# The private bus is dbus-run-session's other child.
BUS_PID=$(pgrep -P "$PPID" -x dbus-daemon)
[ -n "$BUS_PID" ] || fail "no private session bus"
trap 'kill -CONT "$BUS_PID" 2>/dev/null || true; e2e_cleanup' EXIT

log="$E2E_WORK/notifications.log"
SERVICE_PID=""
start_service() {
    rm -f "$log" "$E2E_WORK/service-ready"
    touch "$log"
    start_notification_service "$log" 120 --answer "$1"
}
stop_service() {
    kill "$SERVICE_PID"
    wait "$SERVICE_PID" 2>/dev/null || true
}

# Reads the caption five times a second for $1 seconds; fails when it stood still longer than 1.5 s.
caption_keeps_moving() {
    local end=$((SECONDS + $1)) last="" changed now text
    changed=$(date +%s.%N)
    while [ $SECONDS -lt $end ]; do
        text=$(caption)
        now=$(date +%s.%N)
        if [ "$text" != "$last" ]; then
            last=$text
            changed=$now
        elif awk -v a="$changed" -v b="$now" 'BEGIN { exit !(b - a > 1.5) }'; then
            fail "$2: the caption stood still at \"$text\" for more than 1.5 s"
        fi
        sleep 0.2
    done
}

# A search typed to end ten seconds later, its alert after the 23:30 one.
type_short_search() {
    wait_for_countdown 10
    click_at 350 150
    type_keys 0 0 0 0 1 0 Return
}

for answer in silent slow; do
    start_service "$answer"
    start_clock_at '2026-12-16 23:29:56'
    type_short_search
    caption_keeps_moving 12 "a service that is $answer"
    wait_for 3 test "$(wc -l <"$log")" -ge 2 ||
        fail "$answer service: the search's notification was not sent after the 23:30 one: $(cat "$log")"
    stop_within_a_second "$answer service, a call out"
    stop_service
    ! grep -q "Notifications du bureau" "$E2E_WORK/stderr.txt" || fail "$answer service taken for a missing one"
done

# The bus stopped before the first alert: its connection hangs; the clock goes on and closes at once.
start_service at-once
start_clock_at '2026-12-16 23:29:57'
kill -STOP "$BUS_PID"
caption_keeps_moving 6 "a stopped bus"
stop_within_a_second "a stopped bus"
kill -CONT "$BUS_PID"

# Stopped across the 23:30 alert, then going again: the search's alert is sent.
start_clock_at '2026-12-16 23:29:56'
type_short_search
kill -STOP "$BUS_PID"
caption_keeps_moving 7 "a stopped bus"
kill -CONT "$BUS_PID"
wait_for 10 grep -q "Fouille" "$log" || fail "the search's notification was not sent once the bus went on: $(cat "$log")"
stop_within_a_second "a bus going again"
echo "PASS: stalled notifications"
