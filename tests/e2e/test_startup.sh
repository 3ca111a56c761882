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
echo "start-up and shutdown: ok"
