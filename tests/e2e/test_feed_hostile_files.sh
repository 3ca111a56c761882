#!/usr/bin/env bash
# The player's files as they should not be, with a feed server on the loopback. First the clock
# starts with a FIFO as data/city_fr.xml and an address without a scheme: the caption counts all
# the same, a click in the panel asks nothing of the server (whose port the address names) and says
# the address is refused, and SIGTERM still ends the clock. Then, with a good address, a FIFO as
# data/apikey_fr.txt: no request, the failure shown, the caption counting, the town intact. A FIFO
# put in place of the feed while the clock runs: the caption counts and the panel gives up the
# town. A real key at last: the download replaces the FIFO with the town.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
presses_only
quick_waits 5

FIXTURE="$E2E_ROOT/tests/fixtures/city/town.xml"
start_feed_server --feed "$FIXTURE" --lifetime 600

# The caption goes on counting down: the loop is not held.
caption_keeps_counting() {
    local first second
    first=$(countdown_in_caption)
    sleep 2.2
    second=$(countdown_in_caption)
    [ $((first - second)) -ge 2 ] && [ $((first - second)) -le 3 ] ||
        fail "$1: the caption went from $first to $second in 2.2 s"
}

# Waits up to $1 seconds for the crop $3 to differ from the picture $2 (by more than 100 pixels).
wait_for_change() {
    local deadline=$((SECONDS + $1))
    while [ $SECONDS -lt $deadline ]; do
        sleep 0.3
        crop_of_window "$E2E_WORK/now.png" "$3"
        [ "$(differing_pixels "$E2E_WORK/now.png" "$2")" -gt 100 ] && return 0
    done
    return 1
}

# Where the failure line stands under the hint, and where the refresh label stands over a town.
HINT_FAILURE=370x32+598+283
TOWN_LABEL=460x44+500+68

# 1. A FIFO as the feed from the start, and an address that names the server's port without a scheme.
mkfifo "$E2E_WORK/data/city_fr.xml"
printf 'cle-secrete\n' >"$E2E_WORK/data/apikey_fr.txt"
printf '127.0.0.1:%s\n' "$PORT" >"$E2E_WORK/data/feed_address.txt"
# Away from the attack, so that the caption shows the search countdown.
start_clock_at '2026-12-16 15:00:00'
open_city_panel
sleep 0.6
caption_keeps_counting "a FIFO as the feed at start-up"
crop_of_window "$E2E_WORK/hint_before.png" "$HINT_FAILURE"
press_refresh
wait_for_change 5 "$E2E_WORK/hint_before.png" "$HINT_FAILURE" || fail "a refused address shows no failure"
sleep 1
[ "$(request_count)" = 0 ] || fail "an address without a scheme was asked: $(cat "$SERVER_DIR/requests.log")"
[ -p "$E2E_WORK/data/city_fr.xml" ] || fail "data/city_fr.xml is no longer the FIFO it was"
caption_keeps_counting "after a refused address"
stop_clock || fail "SIGTERM did not end the clock cleanly"
! grep -q 'secrete' "$E2E_WORK/stderr.txt" "$E2E_WORK/stdout.txt" || fail "the key was printed"

# 2. A good address, a town, and a FIFO as the key.
printf 'http://127.0.0.1:%s\n' "$PORT" >"$E2E_WORK/data/feed_address.txt"
rm "$E2E_WORK/data/city_fr.xml" "$E2E_WORK/data/apikey_fr.txt"
cp "$FIXTURE" "$E2E_WORK/data/city_fr.xml"
mkfifo "$E2E_WORK/data/apikey_fr.txt"
start_clock_at '2026-12-16 15:00:00'
open_city_panel
sleep 0.6
crop_of_window "$E2E_WORK/label_ok.png" "$TOWN_LABEL"
press_refresh
wait_for_change 5 "$E2E_WORK/label_ok.png" "$TOWN_LABEL" || fail "a FIFO as the key shows no failure"
caption_keeps_counting "a FIFO as the key"
[ "$(request_count)" = 0 ] || fail "a request went out without a key"
cmp -s "$FIXTURE" "$E2E_WORK/data/city_fr.xml" || fail "a refresh without a key changed data/city_fr.xml"

# 3. A FIFO in place of the feed while the clock runs: the town goes, the clock goes on.
crop_of_window "$E2E_WORK/gate_box.png" 200x25+495+130
rm "$E2E_WORK/data/city_fr.xml"
mkfifo "$E2E_WORK/data/city_fr.xml"
wait_for_change 5 "$E2E_WORK/gate_box.png" 200x25+495+130 || fail "the town stayed on the panel"
caption_keeps_counting "a FIFO as the feed mid-run"

# 4. A key again: the town replaces the FIFO.
rm "$E2E_WORK/data/apikey_fr.txt"
printf 'cle-secrete\n' >"$E2E_WORK/data/apikey_fr.txt"
press_refresh
wait_for_requests 10 1 || fail "the server saw no request"
wait_for 5 cmp -s "$FIXTURE" "$E2E_WORK/data/city_fr.xml" || fail "the town did not replace the FIFO"
[ -f "$E2E_WORK/data/city_fr.xml" ] && [ ! -p "$E2E_WORK/data/city_fr.xml" ] || fail "data/city_fr.xml is still a FIFO"
caption_keeps_counting "after the town came back"
stop_clock || fail "SIGTERM did not end the clock cleanly"

! grep -q 'secrete' "$E2E_WORK/stderr.txt" "$E2E_WORK/stdout.txt" || fail "the key was printed"
echo "PASS: FIFOs and an address without a scheme neither hold the clock nor send the key"
