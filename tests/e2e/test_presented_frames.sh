#!/usr/bin/env bash
# What the window shows after the clock presented only the areas that changed is what a whole
# repaint shows: on this X server the boxes go through shared memory.
#  1. The presenting tests, under this X server: the rectangles sent each second, the window read
#     back from the server equal to the screen's pixels, before and after the window is made anew
#     at the city panel's width, and at every frame of an hour of a player's doings.
#  2. The real binary: the clock runs at a quarter of the faked speed, presents a few seconds by
#     their boxes, and its window is captured; a second clock started at that very faked second
#     shows it as its first frame, whole; the two captures have 0 pixels different.
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
tests_binary="$2/gloamwatch_tests"
[ -x "$tests_binary" ] || fail "no test binary at $tests_binary"

SDL_VIDEODRIVER=x11 "$tests_binary" --gtest_filter='Presenting.*:PresentedHour.*' >"$E2E_WORK/presenting.txt" 2>&1 ||
    { cat "$E2E_WORK/presenting.txt" >&2; fail "the presenting tests failed under X"; }
grep -q "^\[       OK \] PresentedHour.EveryFrameIsAWholeRepaintsAndSendsAllThatChanged" "$E2E_WORK/presenting.txt" ||
    { cat "$E2E_WORK/presenting.txt" >&2; fail "the presented hour did not run"; }
for panel in Collapsed City; do
    grep -q "^\[       OK \] Presenting.SharedMemoryShowsTheScreensPixels/$panel" "$E2E_WORK/presenting.txt" ||
        { cat "$E2E_WORK/presenting.txt" >&2; fail "the shared-memory test did not run ($panel)"; }
done

lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[ -n "$lib" ] || fail "libfaketime is not installed"
start=$(TZ=Europe/Paris date -d "2026-12-16 10:20:30" +%s)
search_end=$((start + 7200))
E2E_SETTINGS="fin_fouille=$search_end"

# The faked instant a caption's search countdown stands for.
instant_of_caption() {
    local hms h m s
    hms=${1#GW - }
    IFS=: read -r h m s <<<"$hms"
    echo $((search_end - (10#$h * 3600 + 10#$m * 60 + 10#$s)))
}

# A clock whose faked time runs at a quarter of the real speed, from $1 (seconds since the epoch):
# a second lasts four, ample time to capture it.
slow_clock_from() {
    start_clock env LD_PRELOAD="$lib" FAKETIME_FMT=%s "FAKETIME=@$1 x0.25" FAKETIME_DONT_FAKE_MONOTONIC=1
}

caption_is_not() {
    local now
    now=$(caption)
    [ -n "$now" ] && [ "$now" != "$1" ]
}
caption_is() {
    [ "$(caption)" = "$1" ]
}

slow_clock_from "$start"
wait_for_countdown 20
first=$(caption)
# Three seconds presented by their boxes.
for _ in 1 2 3; do
    shown=$(caption)
    wait_for 15 caption_is_not "$shown" || fail "the caption stood still at « $shown »"
done
sleep 0.5
shown=$(caption)
screenshot "$E2E_WORK/partial.png"
[ "$(caption)" = "$shown" ] || fail "the second turned during the capture; the machine is too slow for the test"
[ "$shown" != "$first" ] || fail "no second turned"
# The boxes went through a shared segment the clock made, of the window's size.
ipcs -m -p | awk -v pid="$GW_PID" '$3 == pid { found = 1 } END { exit !found }' ||
    fail "the clock shares no memory with the X server"
ipcs -m | awk '$5 == 475 * 480 * 4 { found = 1 } END { exit !found }' || fail "no segment of the window's size"
stop_clock || fail "the clock did not end cleanly"

slow_clock_from "$(instant_of_caption "$shown")"
wait_for 20 caption_is "$shown" || fail "the second clock never showed « $shown »: $(caption)"
# The caption is set just before the frame is presented.
sleep 0.5
screenshot "$E2E_WORK/whole.png"
[ "$(caption)" = "$shown" ] || fail "the second clock's second turned during the capture"
stop_clock || fail "the second clock did not end cleanly"

differing=$(compare -metric AE "$E2E_WORK/partial.png" "$E2E_WORK/whole.png" null: 2>&1 || true)
[ "$differing" = "0" ] || fail "$differing pixels differ between the frame presented by boxes and the whole frame"
echo "PASS: the window presented by boxes through shared memory is the whole repaint, pixel for pixel"
