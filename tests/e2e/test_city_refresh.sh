#!/usr/bin/env bash
# The city panel's refresh as a player meets it: open the panel, click in it, and the town shows,
# fetched once from a feed server on the loopback with the escaped key. Then a server that fails
# (500), that never answers (the 20 s time-out) and that sends too much: each time the feed file on
# disk stays as it was and the panel says the refresh failed. A good refresh clears that again.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

FIXTURE="$E2E_ROOT/tests/fixtures/city/town.xml"
SERVER_DIR="$E2E_WORK/server"
mkdir "$SERVER_DIR"
python3 "$E2E_ROOT/tests/e2e/feed_server.py" --port-file "$SERVER_DIR/port" --log "$SERVER_DIR/requests.log" \
    --control "$SERVER_DIR/control" --feed "$FIXTURE" --lifetime 150 &
E2E_PIDS+=($!)
wait_for 10 test -s "$SERVER_DIR/port" || fail "the feed server did not start"
touch "$SERVER_DIR/requests.log"

printf 'cle secrete/é\n' >"$E2E_WORK/data/apikey_fr.txt"
printf 'http://127.0.0.1:%s\n' "$(cat "$SERVER_DIR/port")" >"$E2E_WORK/data/feed_address.txt"
EXPECTED_REQUEST='GET /xml/?k=cle%20secrete%2F%C3%A9 HTTP/1.1'

request_count() {
    wc -l <"$SERVER_DIR/requests.log"
}

# The refresh label's place in the data layout, cut out of a fresh capture: a failure's label takes
# a second line where one would run into the citizens' box.
label_crop() {
    screenshot "$E2E_WORK/full.png"
    convert "$E2E_WORK/full.png" -crop 420x46+500+68 +repage "png:$1"
}

differing_pixels() {
    compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 || true
}

# Waits up to $1 seconds for the label to differ from every picture that follows; keeps it in $2.
wait_for_new_label() {
    local deadline=$((SECONDS + $1)) result=$2 same picture
    shift 2
    while [ $SECONDS -lt $deadline ]; do
        sleep 0.3
        label_crop "$result"
        same=0
        for picture in "$@"; do
            [ "$(differing_pixels "$result" "$picture")" -gt 100 ] || same=1
        done
        [ $same = 0 ] && return 0
    done
    return 1
}

start_clock
wait_for 10 bash -c "xprop -id $GW_WINDOW WM_NAME | grep -q 'GW - '" || fail "the clock never ticked"
click_at 466 100
wait_for 3 bash -c "[ \"\$(xwininfo -id $GW_WINDOW | sed -n 's/^ *Width: //p')\" = 968 ]" ||
    fail "the upper arrow did not widen the window to 968 (it is $(window_width))"

# No feed yet: the hint, and no box where the gate line will stand.
sleep 0.6
screenshot "$E2E_WORK/before.png"
read -r r0 g0 b0 <<<"$(pixel_of "$E2E_WORK/before.png" 690 140)"

click_at 600 300
wait_for 10 bash -c "[ \$(wc -l <'$SERVER_DIR/requests.log') -ge 1 ]" || fail "the server saw no request"
sleep 0.5
[ "$(request_count)" = 1 ] || fail "one click made $(request_count) requests"
[ "$(cat "$SERVER_DIR/requests.log")" = "$EXPECTED_REQUEST" ] ||
    fail "the request was \"$(cat "$SERVER_DIR/requests.log")\", not \"$EXPECTED_REQUEST\""
cmp -s "$FIXTURE" "$E2E_WORK/data/city_fr.xml" || fail "data/city_fr.xml is not the served feed"

# The next Tick shows the town: the gate's box tints the ground toward (0, 215, 210) at alpha 50.
tinted=0
deadline=$((SECONDS + 5))
while [ $SECONDS -lt $deadline ]; do
    screenshot "$E2E_WORK/after.png"
    read -r r1 g1 b1 <<<"$(pixel_of "$E2E_WORK/after.png" 690 140)"
    er=$((r0 - r0 * 50 / 255)) eg=$((g0 + (215 - g0) * 50 / 255)) eb=$((b0 + (210 - b0) * 50 / 255))
    if [ $((r1 - er)) -le 3 ] && [ $((er - r1)) -le 3 ] && [ $((g1 - eg)) -le 3 ] && [ $((eg - g1)) -le 3 ] &&
        [ $((b1 - eb)) -le 3 ] && [ $((eb - b1)) -le 3 ]; then
        tinted=1
        break
    fi
    sleep 0.3
done
[ $tinted = 1 ] || fail "no box tint at (690, 140) after the refresh: ($r0 $g0 $b0) became ($r1 $g1 $b1)"
label_crop "$E2E_WORK/label_ok.png"

# Each failure: one more request, the feed on disk byte for byte, no temporary left, and a label
# that differs from the normal one and from the previous failure's.
previous_label="$E2E_WORK/label_ok.png"
expected_requests=1
for mode in 500 hang huge; do
    echo "$mode" >"$SERVER_DIR/control"
    started=$SECONDS
    click_at 600 300
    expected_requests=$((expected_requests + 1))
    wait_for 10 bash -c "[ \$(wc -l <'$SERVER_DIR/requests.log') -ge $expected_requests ]" ||
        fail "$mode: the click made no request"
    wait_for_new_label 40 "$E2E_WORK/label_$mode.png" "$E2E_WORK/label_ok.png" "$previous_label" ||
        fail "$mode: the refresh label does not show the failure"
    took=$((SECONDS - started))
    if [ "$mode" = hang ] && { [ $took -lt 18 ] || [ $took -gt 30 ]; }; then
        fail "a server that never answers was given up after $took s, not 20"
    fi
    [ "$(request_count)" = $expected_requests ] || fail "$mode: $(request_count) requests in all, not $expected_requests"
    cmp -s "$FIXTURE" "$E2E_WORK/data/city_fr.xml" || fail "$mode: the failed refresh changed data/city_fr.xml"
    [ ! -e "$E2E_WORK/data/city_fr.xml.tmp" ] || fail "$mode: a temporary file was left in data/"
    previous_label="$E2E_WORK/label_$mode.png"
done

# A good refresh brings the normal label back.
echo ok >"$SERVER_DIR/control"
click_at 600 300
deadline=$((SECONDS + 10))
label_crop "$E2E_WORK/label_now.png"
until [ "$(differing_pixels "$E2E_WORK/label_now.png" "$E2E_WORK/label_ok.png")" -le 20 ]; do
    [ $SECONDS -lt $deadline ] || fail "the failure stayed on the label after a good refresh"
    sleep 0.3
    label_crop "$E2E_WORK/label_now.png"
done

kill -0 "$GW_PID" 2>/dev/null || fail "the clock stopped"
! grep -q 'secrete' "$E2E_WORK/stderr.txt" "$E2E_WORK/stdout.txt" || fail "the key was printed"
echo "PASS: the city panel refreshes, and a failed refresh keeps the feed and says so"
