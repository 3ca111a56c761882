#!/usr/bin/env bash
# The clock window as a player uses it: the caption counts down, the arrows widen and narrow the
# window, a typed search time takes effect, a lamp switches, and the evening alert rings once at
# its moment (heard through SDL's disk audio driver, the clock set with faketime), the audio device
# resting while nothing plays.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

# Away from the attack window, so that the caption shows the search countdown.
start_clock_at '2026-12-16 15:00:00'
wait_for_countdown 5 "no countdown in the caption"
first=$(countdown_in_caption)
sleep 2.2
second=$(countdown_in_caption)
[ "$first" -le 7200 ] && [ "$first" -ge 7190 ] || fail "the search countdown started at $first s"
[ $((first - second)) -ge 2 ] && [ $((first - second)) -le 3 ] || fail "the caption went from $first to $second in 2.2 s"

# The upper arrow opens the city panel at 968 pixels; the next click closes it.
[ "$(window_width)" = 475 ] || fail "the window starts $(window_width) wide"
click_at 466 100
wait_for_width 968 "the upper arrow did not widen the window"
click_at 466 100
wait_for_width 475 "the second click did not narrow the window"

# A typed search time: click in the value box, the README's 0 1 3 0 0 0 with its spaces (and a
# letter), click outside: only the digits enter.
click_at 370 157
type_keys 0 space 1 space 3 a 0 space 0 space 0
sleep 0.3
[ "$(caption)" = "GW - 01:30:00" ] || fail "while typing the caption reads \"$(caption)\""
click_at 200 400
sleep 0.6
typed=$(countdown_in_caption)
[ "$typed" -le 5400 ] && [ "$typed" -ge 5397 ] || fail "after the entry the countdown reads $typed s"

# A lamp click switches the lamp picture: compare the window with both lamp files.
read -r lx ly off_r off_g off_b on_r on_g on_b <<<"$(lamp_pixel)"
[ -n "${on_b:-}" ] || fail "the two lamp pictures do not differ anywhere"
screenshot "$E2E_WORK/before.png"
[ "$(pixel_of "$E2E_WORK/before.png" $((15 + lx)) $((305 + ly)))" = "$off_r $off_g $off_b" ] || fail "the fouineur lamp is not the unlit one"
click_at 25 $((305 + 5))
sleep 0.6
screenshot "$E2E_WORK/after.png"
[ "$(pixel_of "$E2E_WORK/after.png" $((15 + lx)) $((305 + ly)))" = "$on_r $on_g $on_b" ] || fail "the lamp did not light up"
typed=$(countdown_in_caption)
[ "$typed" -le 5400 ] && [ "$typed" -ge 5390 ] || fail "switching the fouineur option on gave $typed s, not 1 h 30"
stop_clock || fail "the clock did not stop cleanly"

# The return alert, heard once, when the faked clock reaches 23:30:00. The clock opens its audio
# device for each sample and closes it when nothing plays, and the disk driver starts its file
# anew at every opening: a recorder reads the driver's output through a FIFO and lays the openings
# on one timeline. Leaves $1.runs (the sounds heard) and $1.openings (the device's openings).
alert_runs() {  # $1: name, $2: faketime start, $3: seconds to listen, $4: extra clicks before listening
    local base="$E2E_WORK/$1"
    mkfifo "$base.fifo"
    python3 "$E2E_ROOT/tests/e2e/audio_runs.py" record "$base.fifo" "$base.raw" "$base.openings" "$base.ready" &
    local recorder=$!
    E2E_PIDS+=("$recorder")
    wait_for 10 test -e "$base.ready" || fail "the audio recorder did not start"
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$base.fifo" start_clock_at "$2"
    # A press before the first Tick would land before the clock has drawn anything to press.
    wait_for_countdown 10 "no countdown in the caption"
    if [ -n "${4:-}" ]; then
        click_at $4
    fi
    sleep "$3"
    stop_clock || fail "the clock did not stop cleanly"
    kill -TERM "$recorder"
    wait "$recorder" || fail "the audio recorder failed"
    rm -f "$base.fifo"
    python3 "$E2E_ROOT/tests/e2e/audio_runs.py" raw "$base.raw" >"$base.runs"
}
sample_length() {
    python3 "$E2E_ROOT/tests/e2e/audio_runs.py" wav "$E2E_ROOT/sons/$1" | awk 'NR == 1 {s = $1} {e = $2} END {printf "%.2f", e - s}'
}
check_one_run_at() {  # $1: runs, $2: expected start (s), $3: sample file
    local runs=$1 want=$2 length
    length=$(sample_length "$3")
    [ "$(wc -l <<<"$runs")" -eq 1 ] || fail "expected one sound, heard: $(tr '\n' ';' <<<"$runs")"
    read -r start end <<<"$runs"
    awk -v s="$start" -v w="$want" 'BEGIN { exit !(s >= w - 0.6 && s <= w + 0.35) }' ||
        fail "the alert began at $start s of the recording, expected about $want s"
    awk -v s="$start" -v e="$end" -v l="$length" 'BEGIN { d = e - s - l; exit !(d > -0.1 && d < 0.1) }' ||
        fail "the alert lasted $(awk -v s="$start" -v e="$end" 'BEGIN{print e - s}') s, its sample $length s: played more than once?"
}
# The start of the opening that holds the sound beginning at $2 (runs are measured in 10 ms
# windows), when the device had been closed before it: nothing otherwise.
opening_after_rest() {  # $1: openings file, $2: start of the sound (s)
    awk -v s="$2" '$1 <= s + 0.01 && s < $2 && NR > 1 && $1 > last { print $1 } { last = $2 }' "$1"
}

alert_runs plain '2026-12-16 23:29:58' 6
runs=$(cat "$E2E_WORK/plain.runs")
check_one_run_at "$runs" 2.0 alerte_rentrer.wav
read -r alert_start _ <<<"$runs"
[ -n "$(opening_after_rest "$E2E_WORK/plain.openings" "$alert_start")" ] ||
    fail "the device did not rest between start-up and the alert; openings: $(tr '\n' ';' <"$E2E_WORK/plain.openings")"

# With the piston-lock option on, the same alert comes at 23:15:00 (the lamp's click first).
alert_runs piston '2026-12-16 23:14:56' 8 "25 330"
runs=$(cat "$E2E_WORK/piston.runs")
click_run=$(head -n 1 <<<"$runs")
alert=$(tail -n +2 <<<"$runs")
[ -n "$click_run" ] && [ -n "$alert" ] || fail "with the piston-lock option, heard: $(tr '\n' ';' <<<"$runs")"
check_one_run_at "$alert" 4.0 alerte_rentrer.wav
# Quiet between the click and the alert: the device closed after the one and opened for the other.
read -r click_start _ <<<"$click_run"
read -r alert_start _ <<<"$alert"
reopened=$(opening_after_rest "$E2E_WORK/piston.openings" "$alert_start")
[ -n "$reopened" ] && awk -v c="$click_start" -v o="$reopened" 'BEGIN { exit !(c < o) }' ||
    fail "the device did not rest between the click and the alert; openings: $(tr '\n' ';' <"$E2E_WORK/piston.openings")"
echo "clock window: ok"
