#!/usr/bin/env bash
# The city panel's refresh as a player meets it: open the panel, click in it, and the town shows,
# fetched once from a feed server on the loopback with the escaped key. Then a server that fails
# (500), that never answers (the transfer limit: 20 s, divided by the test knob) and that sends too much: each time the feed file on
# disk stays as it was and the panel says the refresh failed. A good refresh clears that again.
# Then answers that are no feed (an error page with status 200, a redirect carrying the feed, empty
# bodies, 204, 304, an unasked-for gzip body) and error codes while a town is on disk: the file
# stays byte for byte and the label tells each reason, the same reason looking the same. Last, the
# error code of a player who left the town replaces the town, and another code replaces that.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
presses_only
# Presses 2 s apart, a transfer given up after 4 s.
quick_waits 5
TRANSFER_LIMIT=4

FIXTURES="$E2E_ROOT/tests/fixtures/city"
# The town as the server writes it now: the panel tells a machine's clock far from the game's in the
# refresh label's place, and this machine's clock is the game's. Written again before each good
# refresh whose label is looked at.
FIXTURE="$E2E_WORK/town_now.xml"
town_of_now() {
    sed "s/datetime=\"[^\"]*\"/datetime=\"$(TZ=Europe/Paris date '+%Y-%m-%d %H:%M:%S')\"/" \
        "$FIXTURES/town.xml" >"$FIXTURE"
}
town_of_now
start_feed_server --feed "$FIXTURE" --lifetime 600

printf 'cle secrete/é\n' >"$E2E_WORK/data/apikey_fr.txt"
printf 'http://127.0.0.1:%s\n' "$PORT" >"$E2E_WORK/data/feed_address.txt"
# An address without a path is a MyHordes server, asked through its XML API.
EXPECTED_REQUEST='GET /api/x/v2/xml/town?userkey=cle%20secrete%2F%C3%A9&lang=fr HTTP/1.1'

# The refresh label's place in the data layout, cut out of a fresh capture: a failure's label takes
# a second line where one would run into the citizens' box.
label_crop() {
    crop_of_window "$1" 420x46+500+68
}

# The first message line, shown instead of the town.
message_crop() {
    crop_of_window "$1" 400x20+555+198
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
open_city_panel

# No feed yet: the hint, and no box where the gate line will stand.
sleep 0.6
screenshot "$E2E_WORK/before.png"
read -r r0 g0 b0 <<<"$(pixel_of "$E2E_WORK/before.png" 690 140)"

press_refresh
wait_for_requests 10 1 || fail "the server saw no request"
sleep 0.5
[ "$(request_count)" = 1 ] || fail "one click made $(request_count) requests"
[ "$(cat "$SERVER_DIR/requests.log")" = "$EXPECTED_REQUEST" ] ||
    fail "the request was \"$(cat "$SERVER_DIR/requests.log")\", not \"$EXPECTED_REQUEST\""
cmp -s "$FIXTURE" "$E2E_WORK/data/city_fr.xml" || fail "data/city_fr.xml is not the served feed"
grep -qx "User-Agent: Gloamwatch/[0-9.]* (+https://gloamwatch.github.io)" "$SERVER_DIR/requests.log.headers" ||
    fail "the request did not say what asks: $(grep -i '^user-agent' "$SERVER_DIR/requests.log.headers")"

close_to() {
    [ $(($1 - $4)) -le 3 ] && [ $(($4 - $1)) -le 3 ] && [ $(($2 - $5)) -le 3 ] && [ $(($5 - $2)) -le 3 ] &&
        [ $(($3 - $6)) -le 3 ] && [ $(($6 - $3)) -le 3 ]
}

# Waits up to 5 s for the town's layout ($1 = 1: the gate's box tints the ground toward
# (0, 215, 210) at alpha 50) or for the message lines ($1 = 0: the ground as it was).
wait_for_town_shown() {
    local deadline=$((SECONDS + 5)) er eg eb
    if [ "$1" = 1 ]; then
        er=$((r0 - r0 * 50 / 255)) eg=$((g0 + (215 - g0) * 50 / 255)) eb=$((b0 + (210 - b0) * 50 / 255))
    else
        er=$r0 eg=$g0 eb=$b0
    fi
    while [ $SECONDS -lt $deadline ]; do
        screenshot "$E2E_WORK/after.png"
        read -r r1 g1 b1 <<<"$(pixel_of "$E2E_WORK/after.png" 690 140)"
        close_to "$r1" "$g1" "$b1" "$er" "$eg" "$eb" && return 0
        sleep 0.3
    done
    return 1
}

# The next Tick shows the town.
wait_for_town_shown 1 || fail "no box tint at (690, 140) after the refresh: ($r0 $g0 $b0) became ($r1 $g1 $b1)"
label_crop "$E2E_WORK/label_ok.png"

# Each failure: one more request, the feed on disk byte for byte, no temporary left, and a label
# that differs from the normal one, from the previous failure's and from the one the panel shows
# while the download runs (caught while the server that never answers keeps it running).
previous_label="$E2E_WORK/label_ok.png"
busy_label="$E2E_WORK/label_ok.png"
expected_requests=1
for mode in hang 500 huge; do
    echo "$mode" >"$SERVER_DIR/control"
    press_refresh
    started=$SECONDS
    expected_requests=$((expected_requests + 1))
    wait_for_requests 10 $expected_requests || fail "$mode: the click made no request"
    if [ "$mode" = hang ]; then
        sleep 1
        busy_label="$E2E_WORK/label_busy.png"
        label_crop "$busy_label"
        [ "$(differing_pixels "$busy_label" "$E2E_WORK/label_ok.png")" -gt 100 ] ||
            fail "the label does not say that the refresh is under way"
        caption_before=$(caption)
        sleep 1.2
        [ "$(caption)" != "$caption_before" ] || fail "the caption stood still while the server said nothing"
    fi
    wait_for_new_label 40 "$E2E_WORK/label_$mode.png" "$E2E_WORK/label_ok.png" "$previous_label" "$busy_label" ||
        fail "$mode: the refresh label does not show the failure"
    took=$((SECONDS - started))
    if [ "$mode" = hang ] && { [ $took -lt $((TRANSFER_LIMIT - 1)) ] || [ $took -gt $((TRANSFER_LIMIT + 10)) ]; }; then
        fail "a server that never answers was given up after $took s, not $TRANSFER_LIMIT"
    fi
    [ "$(request_count)" = $expected_requests ] || fail "$mode: $(request_count) requests in all, not $expected_requests"
    cmp -s "$FIXTURE" "$E2E_WORK/data/city_fr.xml" || fail "$mode: the failed refresh changed data/city_fr.xml"
    ! ls "$E2E_WORK/data/" | grep -q "^city_fr\.xml\." || fail "$mode: a temporary file was left in data/"
    previous_label="$E2E_WORK/label_$mode.png"
done

# A good refresh brings the normal label back.
town_of_now
echo ok >"$SERVER_DIR/control"
press_refresh
expected_requests=$((expected_requests + 1))
deadline=$((SECONDS + 10))
label_crop "$E2E_WORK/label_now.png"
until [ "$(differing_pixels "$E2E_WORK/label_now.png" "$E2E_WORK/label_ok.png")" -le 20 ]; do
    [ $SECONDS -lt $deadline ] || fail "the failure stayed on the label after a good refresh"
    sleep 0.3
    label_crop "$E2E_WORK/label_now.png"
done

# Answers that are no feed, and error codes that would hide the town. Each reason's label is kept
# the first time it shows; consecutive cases differ in reason, so that a new label marks the end
# of each refresh.
declare -A reason_label=()
previous_label="$E2E_WORK/label_ok.png"
case_number=0
while read -r mode body reason; do
    case_number=$((case_number + 1))
    label="$E2E_WORK/label_case$case_number.png"
    [ "$body" = - ] && body=""
    echo "$mode ${body:+$FIXTURES/$body}" >"$SERVER_DIR/control"
    press_refresh
    expected_requests=$((expected_requests + 1))
    wait_for_requests 10 $expected_requests ||
        fail "$mode $body: the click made no request ($(request_count) requests, $expected_requests expected)"
    wait_for_new_label 10 "$label" "$E2E_WORK/label_ok.png" "$previous_label" "$busy_label" ||
        fail "$mode $body: the refresh label does not show the failure"
    sleep 0.3
    [ "$(request_count)" = $expected_requests ] ||
        fail "$mode $body: $(request_count) requests in all, not $expected_requests (a redirect followed?)"
    cmp -s "$FIXTURE" "$E2E_WORK/data/city_fr.xml" || fail "$mode $body: the answer replaced data/city_fr.xml"
    ! ls "$E2E_WORK/data/" | grep -q "^city_fr\.xml\." || fail "$mode $body: a temporary file was left in data/"
    for other in "${!reason_label[@]}"; do
        if [ "$other" = "$reason" ]; then
            [ "$(differing_pixels "$label" "${reason_label[$other]}")" -le 20 ] ||
                fail "$mode $body: the label differs from the last time it said \"$reason\""
        else
            [ "$(differing_pixels "$label" "${reason_label[$other]}")" -gt 20 ] ||
                fail "$mode $body: the label looks like \"$other\", not \"$reason\""
        fi
    done
    [ -n "${reason_label[$reason]:-}" ] || reason_label[$reason]=$label
    previous_label=$label
done <<'CASES'
ok server_error_page.xml unexpected
302 town.xml http302
empty - empty
gzip town.xml unexpected
204 - empty
304 - http304
ok horde_attacking.xml attack
ok invalid_keys.xml refused_key
ok horde_attacking.xml attack
CASES
[ "$(differing_pixels "${reason_label[attack]}" "$E2E_WORK/label_500.png")" -gt 100 ] ||
    fail "the attack's reason looks like the 500's"

# The player has left the town: that error replaces the town, and the panel shows its message.
serve_and_wait_for_file() {
    echo "ok $FIXTURES/$1" >"$SERVER_DIR/control"
    press_refresh
    expected_requests=$((expected_requests + 1))
    wait_for 10 cmp -s "$FIXTURES/$1" "$E2E_WORK/data/city_fr.xml" || fail "$1 did not replace data/city_fr.xml"
    [ "$(request_count)" = $expected_requests ] || fail "$1: $(request_count) requests in all, not $expected_requests"
}
serve_and_wait_for_file not_in_game.xml
wait_for_town_shown 0 || fail "the town stayed on the panel after not_in_game"
sleep 0.3
message_crop "$E2E_WORK/message_not_in_game.png"
# No town left to keep: the attack's code takes its place, and its message the first line.
serve_and_wait_for_file horde_attacking.xml
deadline=$((SECONDS + 5))
message_crop "$E2E_WORK/message_attack.png"
until [ "$(differing_pixels "$E2E_WORK/message_attack.png" "$E2E_WORK/message_not_in_game.png")" -gt 100 ]; do
    [ $SECONDS -lt $deadline ] || fail "the first message line did not change for the attack"
    sleep 0.3
    message_crop "$E2E_WORK/message_attack.png"
done
serve_and_wait_for_file town.xml
wait_for_town_shown 1 || fail "the town did not come back"

kill -0 "$GW_PID" 2>/dev/null || fail "the clock stopped"
! grep -q 'secrete' "$E2E_WORK/stderr.txt" "$E2E_WORK/stdout.txt" || fail "the key was printed"
echo "PASS: the city panel refreshes, and a failed or refused refresh keeps the feed and says why"
