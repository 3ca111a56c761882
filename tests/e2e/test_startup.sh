#!/usr/bin/env bash
# Start-up and shutdown as a player meets them: what a missing file says, and a clean exit when
# the window is closed or the process is asked to stop.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
TOOLS=$2

# Runs the clock in a copy of the working directory where one file is missing, with no X display:
# a clock that tried to open its window would fail on the video mode instead. A fourth argument,
# "window", keeps the X display, for a file that is only needed once the window is open.
expect_missing_file_stops() {
    local folder=$1 file=$2 expected=$3 display=${4:-}
    local dir
    dir=$(mktemp -d "$E2E_WORK/missing-XXXXXX")
    cp -r "$E2E_ROOT/img" "$E2E_ROOT/polices" "$E2E_ROOT/sons" "$dir/"
    mkdir "$dir/data"
    rm "$dir/$folder/$file"
    local status=0
    local unset_display=(-u DISPLAY)
    [ "$display" = window ] && unset_display=()
    (cd "$dir" && env "${unset_display[@]}" SDL_VIDEODRIVER=x11 timeout 20 "$GW_BINARY" >"$dir/out" 2>"$dir/err") || status=$?
    [ "$status" -eq 1 ] || fail "without $folder/$file: status $status, wanted 1 ($(cat "$dir/err"))"
    grep -qx -- "$expected" "$dir/err" || fail "without $folder/$file the message was: $(cat "$dir/err")"
    [ "$(wc -l <"$dir/err")" -eq 1 ] || fail "without $folder/$file more than one line: $(cat "$dir/err")"
}

expect_missing_file_stops sons click.wav 'Impossible de lire le son "sons/click.wav"'
expect_missing_file_stops sons fin_fa.wav 'Impossible de lire le son "sons/fin_fa.wav"'
# Without a sound device the sounds are still checked at start-up.
SDL_AUDIODRIVER=no-such-driver expect_missing_file_stops sons fin_fa.wav 'Impossible de lire le son "sons/fin_fa.wav"'
expect_missing_file_stops polices digital_7.ttf 'Impossible de charger la police "polices/digital_7.ttf" : .*'
expect_missing_file_stops img gloamwatch.png 'Impossible de charger l'"'"'image "img/gloamwatch.png" : .*'
expect_missing_file_stops img r_cmplst.bmp 'Impossible de charger l'"'"'image "img/r_cmplst.bmp" : .*' window
expect_missing_file_stops img res_rec.gif 'Impossible de charger l'"'"'image "img/res_rec.gif" : .*' window
expect_missing_file_stops img fond_ecran.jpg 'Impossible de charger l'"'"'image "img/fond_ecran.jpg" : .*' window

# Closed by the window's close button: exit 0.
start_clock
wait_for_countdown 5 "the caption never showed a countdown"
"$TOOLS/gw_close_window" "$GW_WINDOW"
status=0
timeout 10 tail -s 0.02 --pid="$GW_PID" -f /dev/null || fail "still running 10 s after the window was closed"
wait "$GW_PID" || status=$?
[ "$status" -eq 0 ] || fail "closing the window gave status $status"

# Asked to stop by the system: the same orderly shutdown.
for signal in TERM INT HUP; do
    start_clock
    wait_for_countdown 5 "no countdown in the caption"
    kill "-$signal" "$GW_PID"
    status=0
    wait "$GW_PID" || status=$?
    [ "$status" -eq 0 ] || fail "SIG$signal gave status $status"
done
[ ! -s "$E2E_WORK/stderr.txt" ] || fail "the clock wrote to standard error"

# No sound device at all: the clock runs, silent, says so once on standard error and once on its
# window, in place of the credit lines, and a click (a sample) tries the device again, quietly.
SDL_AUDIODRIVER=no-such-driver start_clock
wait_for_countdown 10 "a clock without sound shows no countdown"
sleep 0.6
screenshot "$E2E_WORK/silent.png"
note_pixels=$(convert "$E2E_WORK/silent.png" -crop 420x50+35+415 +repage -fuzz 6% -fill black -opaque white \
    -fill white -opaque 'rgb(255,200,80)' -fill black +opaque white -format '%[fx:int(mean*w*h+0.5)]' info:)
[ "$note_pixels" -gt 100 ] || fail "no note on the window about the missing sound ($note_pixels pixels of its colour)"
click_at 466 100
wait_for_width 968 "the upper arrow did not widen the silent clock's window"
first=$(countdown_in_caption)
sleep 2.2
[ $((first - $(countdown_in_caption))) -ge 2 ] || fail "the silent clock's caption stood still"
stop_clock || fail "the silent clock did not stop cleanly"
[ "$(grep -c "^Impossible d'ouvrir la sortie audio" "$E2E_WORK/stderr.txt")" -eq 1 ] ||
    fail "expected one line about the sound, got: $(cat "$E2E_WORK/stderr.txt")"
# Only the clock's own lines: none of the sound library's complaints about the missing card.
! grep -q "^ALSA" "$E2E_WORK/stderr.txt" || fail "the sound library spoke on standard error: $(cat "$E2E_WORK/stderr.txt")"
echo "start-up and shutdown: ok"
