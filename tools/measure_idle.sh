#!/usr/bin/env bash
# What the running clock costs a player's machine while it just counts down: two minutes with the
# panel collapsed, then a separate run of two minutes with the city panel open over the sample
# feed, each in a real X server (Xvfb) under /usr/bin/time -v. Prints, per run, the CPU used as a
# percentage of one core (user + system over elapsed) and the peak resident memory, against the
# targets; exits 1 when a target is missed.
#   tools/measure_idle.sh [path/to/gloamwatch]     (default: build/gloamwatch)
# MEASURE_SECONDS changes the length of each run (120), for a quick try. SDL's own variables pass
# through to the clock, e.g. SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0.
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/tests/e2e/lib.sh"

BINARY=${1:-$ROOT/build/gloamwatch}
SECONDS_PER_RUN=${MEASURE_SECONDS:-120}
SAMPLE_FEED="$ROOT/tools/sample/city_fr.xml"
MAX_CPU_COLLAPSED=1.5
MAX_CPU_PANEL=2.0
MAX_RESIDENT_MIB=40

if [ ! -x /usr/bin/time ]; then
    as_root=()
    [ "$(id -u)" -ne 0 ] && as_root=(sudo)
    "${as_root[@]}" apt-get install -y -qq time >/dev/null ||
        { "${as_root[@]}" apt-get update -qq && "${as_root[@]}" apt-get install -y -qq time >/dev/null; } ||
        fail "/usr/bin/time is missing and the Debian package time could not be installed"
fi

export SDL_AUDIODRIVER=dummy
e2e_begin "$BINARY"
XVFB_PID=${E2E_PIDS[0]}
# A player's data folder holds a feed whether the panel is open or not; it is read at every Tick.
cp "$SAMPLE_FEED" "$E2E_WORK/data/city_fr.xml"

# user + system clock ticks of a process so far.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# One line of /usr/bin/time -v's report: the value after the label.
report_value() {
    sed -n "s/^[[:space:]]*$2: //p" "$1"
}

# "h:mm:ss" or "m:ss.ss" in seconds.
to_seconds() {
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }' <<<"$1"
}

FAILED=0

# $1: the run's name, $2: "collapsed" or "panel".
measure() {
    local name=$1 layout=$2 report="$E2E_WORK/time-$1.txt"
    # /usr/bin/time runs the clock as its own child, so that it reports on the clock alone.
    start_clock /usr/bin/time -v -o "$report"
    local clock_pid
    clock_pid=$(ps -o pid= --ppid "$GW_PID" | tr -d ' ')
    [ -n "$clock_pid" ] || fail "$name: no clock under /usr/bin/time"
    wait_for 10 bash -c "xprop -id $GW_WINDOW WM_NAME | grep -q 'GW - '" || fail "$name: the clock never ticked"
    if [ "$layout" = panel ]; then
        click_at 466 100
        wait_for 3 bash -c "[ \"\$(xwininfo -id $GW_WINDOW | sed -n 's/^ *Width: //p')\" = 968 ]" ||
            fail "$name: the upper arrow did not open the panel (width $(window_width))"
    fi
    local xvfb_before
    xvfb_before=$(cpu_ticks "$XVFB_PID")
    sleep "$SECONDS_PER_RUN"
    local width
    width=$(window_width)
    local xvfb_ticks=$(($(cpu_ticks "$XVFB_PID") - xvfb_before))

    # SIGTERM to the clock itself: it shuts down in order, and /usr/bin/time then writes its report.
    kill -TERM "$clock_pid"
    local status=0
    wait "$GW_PID" || status=$?
    [ "$status" -eq 0 ] || fail "$name: the clock ended with status $status"
    [ -s "$report" ] || fail "$name: /usr/bin/time wrote no report"

    local user system elapsed resident_kib
    user=$(report_value "$report" 'User time (seconds)')
    system=$(report_value "$report" 'System time (seconds)')
    elapsed=$(to_seconds "$(report_value "$report" 'Elapsed (wall clock) time (h:mm:ss or m:ss)')")
    resident_kib=$(report_value "$report" 'Maximum resident set size (kbytes)')
    local limit=$MAX_CPU_COLLAPSED
    [ "$layout" = panel ] && limit=$MAX_CPU_PANEL

    awk -v name="$name" -v width="$width" -v user="$user" -v sys="$system" -v elapsed="$elapsed" \
        -v kib="$resident_kib" -v limit="$limit" -v max_mib="$MAX_RESIDENT_MIB" \
        -v xvfb="$xvfb_ticks" -v hz="$(getconf CLK_TCK)" -v measured="$SECONDS_PER_RUN" '
        BEGIN {
            cpu = 100 * (user + sys) / elapsed
            mib = kib / 1024
            printf "%s (window %s px wide, %.1f s): CPU %.2f %% of one core (user %.2f s, system %.2f s), ", \
                name, width, elapsed, cpu, user, sys
            printf "peak resident %.1f MiB\n", mib
            printf "    targets: CPU <= %s %%: %s; resident <= %s MiB: %s\n", limit, \
                (cpu <= limit ? "met" : "MISSED"), max_mib, (mib <= max_mib ? "met" : "MISSED")
            printf "    the X server meanwhile: %.2f %% of one core\n", 100 * xvfb / hz / measured
            exit (cpu <= limit && mib <= max_mib) ? 0 : 1
        }' || FAILED=1
}

measure collapsed collapsed
measure "city panel" panel
exit $FAILED
