#!/usr/bin/env bash
# Two clocks on one player folder: the second says so on standard error and in a notification and
# leaves at once with status 0, without touching a file; the first removed at its start the
# temporary files a killed writer had left, and goes on. A folder, a link or a FIFO as the lock
# stops the clock at start (status 1) with one line naming it, the folder untouched.
#   tests/e2e/test_second_clock.sh path/to/gloamwatch
source "$(dirname "$0")/lib.sh"
on_a_private_bus "$@"
e2e_begin "$1"

log="$E2E_WORK/notifications.log"
start_notification_service "$log" 120

data="$E2E_WORK/data"
for name in city_fr.xml.tmp city_fr.xml.Ab12Cd settings.txt.tmp settings.txt.x9Y8z7; do
    echo "half written" >"$data/$name"
done
echo "keep me" >"$data/city_fr.xml.old"
E2E_SETTINGS='fouineur=1'
start_clock
for name in city_fr.xml.tmp city_fr.xml.Ab12Cd settings.txt.tmp settings.txt.x9Y8z7; do
    [ ! -e "$data/$name" ] || fail "the stale temporary $name was left"
done
[ -e "$data/city_fr.xml.old" ] || fail "a file that is no temporary was removed"

# What the second clock must leave as it stands, a temporary file of the first's included.
echo "being written" >"$data/settings.txt.Qq1Ww2"
listing() {
    (cd "$data" && find . -printf '%p %s %T@ %m\n' | sort && cat ./*)
}
before=$(listing)
started=$(date +%s.%N)
set +e
(cd "$E2E_WORK" && exec "$GW_BINARY" >"$E2E_WORK/second-stdout.txt" 2>"$E2E_WORK/second-stderr.txt")
status=$?
set -e
took=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
[ "$status" -eq 0 ] || fail "the second clock ended with status $status"
awk -v t="$took" 'BEGIN { exit !(t < 3) }' || fail "the second clock took $took s to leave"
[ "$(listing)" = "$before" ] || fail "the second clock touched the player's files"
nbsp=$'\xc2\xa0'
[ "$(wc -l <"$E2E_WORK/second-stderr.txt")" -eq 1 ] &&
    grep -q "^Gloamwatch tourne déjà sur le dossier «${nbsp}.*data${nbsp}» : cette horloge-ci s'arrête.$" \
        "$E2E_WORK/second-stderr.txt" || fail "the second clock said: $(cat "$E2E_WORK/second-stderr.txt")"
wait_for 5 grep -q "Gloamwatch tourne déjà" "$log" || fail "no notification from the second clock"

# The first goes on as it was.
kill -0 "$GW_PID" || fail "the first clock stopped"
grep -Eq '^GW - ' <<<"$(caption)" || fail "the first clock's caption: $(caption)"
stop_clock || fail "the first clock did not stop cleanly"
# Anything but a plain file as the lock: the clock does not start, says in one line what to remove,
# and writes nothing to the folder.
entries() {
    (cd "$data" && find . -printf '%p %y %s %T@ %m\n' | sort)
}
for kind in folder link fifo; do
    rm -rf "$data/gloamwatch.lock"
    case $kind in
    folder) mkdir "$data/gloamwatch.lock" ;;
    link) ln -s "$E2E_WORK/elsewhere" "$data/gloamwatch.lock" ;;
    fifo) mkfifo "$data/gloamwatch.lock" ;;
    esac
    before=$(entries)
    set +e
    (cd "$E2E_WORK" && exec timeout 10 "$GW_BINARY" >"$E2E_WORK/second-stdout.txt" 2>"$E2E_WORK/second-stderr.txt")
    status=$?
    set -e
    [ "$status" -eq 1 ] || fail "a lock that is a $kind: status $status"
    [ "$(entries)" = "$before" ] && [ ! -e "$E2E_WORK/elsewhere" ] || fail "a lock that is a $kind: the folder was touched"
    [ "$(wc -l <"$E2E_WORK/second-stderr.txt")" -eq 1 ] &&
        grep -q "^Le verrou «${nbsp}.*data/gloamwatch.lock${nbsp}» .* : supprimez-le, puis relancez Gloamwatch.$" \
            "$E2E_WORK/second-stderr.txt" || fail "a lock that is a $kind: $(cat "$E2E_WORK/second-stderr.txt")"
done
echo "PASS: second clock"
