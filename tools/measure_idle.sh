#!/usr/bin/env bash
# What the running clock costs a player's machine while it just counts down, beside the least a
# window like it can cost and beside the clock a player would pick instead, and how soon it shows its
# first frame. All in one real X server (Xvfb), one program after the other:
#   1. the clock with the panel collapsed, the sample feed in its data folder;
#   2. the clock with the city panel open over the sample feed;
#   3. the floors: build-bench/gloamwatch_floor, a window of the clock's size (475 x 480, and
#      968 x 480 for the open panel) with the clock's video settings that waits on its X connection
#      and presents once a second, at the wall clock's second, nothing else;
#   4. `xclock -update 1` at 475 x 480 (x11-apps);
#   5. the time from the exec to the first frame, the clock's and the floor's (and the comparison
#      clock's, when one is given) started FIRST_FRAME_STARTS times in turn (7).
# For 1 to 4: the CPU used over the measured span by the program and by the X server, as a
# percentage of one core, from the utime and stime of /proc/PID/stat read when start-up has settled
# and again at the end; the wake-ups of the program's main thread a second (its voluntary context
# switches: each wait it goes into, and each answer of the X server it waits for); and the peak
# resident memory, VmHWM of /proc/PID/status, read just before the program is stopped. Then the
# clock's CPU (its own and the X server's) as ratios to its floor's and to xclock's, in the same run.
# Exits 1 when a target is missed.
#
#   tools/measure_idle.sh [CLOCK [COMPARISON_CLOCK]]   (default: build/gloamwatch, no comparison)
#
# MEASURE_SECONDS changes the length of each span (120), for a quick try; MEASURE_SETTLE the wait
# after start-up before it (2). SDL's own variables pass through to the clock and the floor, e.g.
# SDL_AUDIODRIVER (dummy unless set). With SDL_AUDIODRIVER=pulseaudio or pipewire, the CPU of the
# sound server (a running pulseaudio, pipewire or pipewire-pulse) over each span is printed too:
# what the clock's open audio device costs outside the clock.
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/tests/e2e/lib.sh"

BINARY=${1:-$ROOT/build/gloamwatch}
COMPARISON=${2:-}
SECONDS_PER_RUN=${MEASURE_SECONDS:-120}
SETTLE_SECONDS=${MEASURE_SETTLE:-2}
STARTS=${FIRST_FRAME_STARTS:-7}
SAMPLE_FEED="$ROOT/tools/sample/city_fr.xml"
MAX_FLOOR_RATIO_COLLAPSED=1.3
MAX_FLOOR_RATIO_PANEL=1.5
MAX_XCLOCK_RATIO=1.0
MAX_WAKE_UPS=1.5
MAX_RESIDENT_MIB_COLLAPSED=20
MAX_RESIDENT_MIB_PANEL=24
MAX_FIRST_FRAME_RATIO=1.5

[ -z "$COMPARISON" ] || [ -x "$COMPARISON" ] || fail "no comparison clock at $COMPARISON"
COMPARISON=${COMPARISON:+$(realpath "$COMPARISON")}

# The floor is a target of the benchmark's build.
FLOOR="$ROOT/build-bench/gloamwatch_floor"
bash "$ROOT/tools/install-deps.sh" run libbenchmark-dev x11-apps >/dev/null
cmake -S "$ROOT" -B "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DGLOAMWATCH_BENCH=ON \
    -DGLOAMWATCH_TESTS=OFF >/dev/null || fail "cannot configure build-bench"
cmake --build "$ROOT/build-bench" -j2 --target gloamwatch_floor >/dev/null || fail "cannot build the floor"

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
e2e_begin "$BINARY"
XVFB_PID=${E2E_PIDS[0]}
# A player's data folder holds a feed whether the panel is open or not.
cp "$SAMPLE_FEED" "$E2E_WORK/data/city_fr.xml"
echo "SDL_AUDIODRIVER=$SDL_AUDIODRIVER, ${SECONDS_PER_RUN} s per program"
SOUND_SERVER_PIDS=()
if [ "$SDL_AUDIODRIVER" = pulseaudio ] || [ "$SDL_AUDIODRIVER" = pipewire ]; then
    read -r -a SOUND_SERVER_PIDS <<<"$(pgrep -d ' ' -x 'pulseaudio|pipewire|pipewire-pulse' || true)"
    [ ${#SOUND_SERVER_PIDS[@]} -gt 0 ] || fail "SDL_AUDIODRIVER=$SDL_AUDIODRIVER but no sound server runs"
fi

# user + system clock ticks of a process so far, all its threads.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# The same for the sound servers, all together.
sound_server_ticks() {
    local pid total=0
    for pid in "${SOUND_SERVER_PIDS[@]}"; do
        total=$((total + $(cpu_ticks "$pid")))
    done
    echo "$total"
}

# The peak resident set of a running process, in kB.
peak_kib() {
    awk '$1 == "VmHWM:" { print $2 }' "/proc/$1/status"
}

# The voluntary context switches of a process's main thread so far.
wake_ups() {
    awk '$1 == "voluntary_ctxt_switches:" { print $2 }' "/proc/$1/task/$1/status"
}

# xclock as a player would start it, under a caption the window search finds.
XCLOCK="$E2E_WORK/xclock.sh"
printf '#!/bin/sh\nexec xclock -update 1 -geometry 475x480 -title "GW - xclock"\n' >"$XCLOCK"
chmod +x "$XCLOCK"

FAILED=0
declare -A CPU

# $1: the run's name, $2: "collapsed", "panel", "floor", "floor968" or "xclock".
measure() {
    local name=$1 layout=$2
    case $layout in
    floor | floor968 | xclock)
        # Started and found as the clock is, and stopped by the same SIGTERM.
        local clock_binary=$GW_BINARY
        GW_BINARY=$FLOOR
        [ "$layout" = xclock ] && GW_BINARY=$XCLOCK
        if [ "$layout" = floor968 ]; then start_clock env GLOAMWATCH_FLOOR_WIDTH=968; else start_clock; fi
        GW_BINARY=$clock_binary
        ;;
    *)
        start_clock
        wait_for 10 bash -c "xprop -id $GW_WINDOW WM_NAME | grep -q 'GW - '" || fail "$name: the clock never ticked"
        ;;
    esac
    if [ "$layout" = panel ]; then
        click_at 466 100
        wait_for 3 bash -c "[ \"\$(xwininfo -id $GW_WINDOW | sed -n 's/^ *Width: //p')\" = 968 ]" ||
            fail "$name: the upper arrow did not open the panel (width $(window_width))"
    fi
    sleep "$SETTLE_SECONDS"

    local began ticks_before xvfb_before sound_before wakes_before
    began=$(date +%s.%N)
    ticks_before=$(cpu_ticks "$GW_PID")
    xvfb_before=$(cpu_ticks "$XVFB_PID")
    sound_before=$(sound_server_ticks)
    wakes_before=$(wake_ups "$GW_PID")
    sleep "$SECONDS_PER_RUN"
    local ticks=$(($(cpu_ticks "$GW_PID") - ticks_before))
    local xvfb_ticks=$(($(cpu_ticks "$XVFB_PID") - xvfb_before))
    local sound_ticks=$(($(sound_server_ticks) - sound_before))
    local wakes=$(($(wake_ups "$GW_PID") - wakes_before))
    local ended
    ended=$(date +%s.%N)
    local kib width
    kib=$(peak_kib "$GW_PID")
    width=$(window_width)

    stop_clock || [ "$layout" = xclock ] || fail "$name: ended with status $?"

    local max_mib="" max_wakes=""
    [ "$layout" = collapsed ] && max_mib=$MAX_RESIDENT_MIB_COLLAPSED && max_wakes=$MAX_WAKE_UPS
    [ "$layout" = panel ] && max_mib=$MAX_RESIDENT_MIB_PANEL && max_wakes=$MAX_WAKE_UPS
    local line
    line=$(awk -v name="$name" -v width="$width" -v ticks="$ticks" -v hz="$(getconf CLK_TCK)" \
        -v a="$began" -v b="$ended" -v kib="$kib" -v max_mib="$max_mib" -v max_wakes="$max_wakes" \
        -v xvfb="$xvfb_ticks" -v sound="$sound_ticks" -v servers="${#SOUND_SERVER_PIDS[@]}" -v wakes="$wakes" '
        BEGIN {
            mib = kib / 1024; span = b - a
            own = 100 * ticks / hz / span; x = 100 * xvfb / hz / span; rate = wakes / span
            printf "%s (window %s px wide, %.1f s): CPU %.3f %% of one core, X server %.3f %%, both %.3f %%; %.2f wake-ups a second; peak resident %.1f MiB\n", \
                name, width, span, own, x, own + x, rate, mib > "/dev/stderr"
            if (servers > 0) {
                printf "    the sound server meanwhile: %.2f %% of one core\n", 100 * sound / hz / span > "/dev/stderr"
            }
            ok = 1
            if (max_mib != "") {
                printf "    targets: wake-ups <= %s a second: %s; peak resident <= %s MiB: %s\n", max_wakes, \
                    (rate <= max_wakes ? "met" : "MISSED"), max_mib, (mib <= max_mib ? "met" : "MISSED") > "/dev/stderr"
                ok = rate <= max_wakes && mib <= max_mib
            }
            printf "%.4f\n", own + x
            exit ok ? 0 : 1
        }') || FAILED=1
    CPU[$layout]=$line
}

measure "clock, collapsed" collapsed
measure "clock, city panel" panel
measure "floor, 475 px" floor
measure "floor, 968 px" floor968
measure "xclock -update 1" xclock

echo "CPU of the program and the X server together, as ratios in this run:"
ratio() {  # $1: label, $2: the clock's, $3: the reference's, $4: the target
    awk -v name="$1" -v cpu="$2" -v ref="$3" -v max="$4" '
        BEGIN {
            if (ref <= 0) { printf "    %s: the reference measured no CPU at all\n", name; exit 1 }
            r = cpu / ref
            printf "    %-34s %.2f  (target <= %s: %s)\n", name, r, max, (r <= max ? "met" : "MISSED")
            exit r <= max ? 0 : 1
        }' || FAILED=1
}
ratio "collapsed / its floor (475 px)" "${CPU[collapsed]}" "${CPU[floor]}" "$MAX_FLOOR_RATIO_COLLAPSED"
ratio "collapsed / xclock -update 1" "${CPU[collapsed]}" "${CPU[xclock]}" "$MAX_XCLOCK_RATIO"
ratio "city panel / its floor (968 px)" "${CPU[panel]}" "${CPU[floor968]}" "$MAX_FLOOR_RATIO_PANEL"

# Exec to first frame: the X server tells when the caption becomes the countdown ("GW - ..."),
# which the first Tick sets just before its flip. An event (PropertyNotify), so no polling stands
# between the frame and its time; the starts alternate between the binaries, so that a burst of
# load from other work falls on each alike.
echo "Time from exec to the first frame, median of $STARTS starts (min, max; window mapped):"
/usr/bin/python3 - "$STARTS" "$E2E_WORK" "$MAX_FIRST_FRAME_RATIO" "$GW_BINARY" "$FLOOR" ${COMPARISON:+"$COMPARISON"} <<'PY' || FAILED=1
import ctypes, ctypes.util, os, select, signal, statistics, subprocess, sys, time

starts, workdir, max_ratio, binaries = int(sys.argv[1]), sys.argv[2], float(sys.argv[3]), sys.argv[4:]
x = ctypes.CDLL(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XPending.argtypes = [ctypes.c_void_p]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x.XConnectionNumber.argtypes = [ctypes.c_void_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                 ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_void_p)]
x.XFree.argtypes = [ctypes.c_void_p]
x.XSetErrorHandler.restype = ctypes.c_void_p

# Xlib's event numbers and masks; an XEvent is 24 longs, read here by position.
CREATE_NOTIFY, MAP_NOTIFY, PROPERTY_NOTIFY = 16, 19, 28
STRUCTURE_NOTIFY_MASK, SUBSTRUCTURE_NOTIFY_MASK, PROPERTY_CHANGE_MASK = 1 << 17, 1 << 19, 1 << 22

display = x.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
# A window gone by the time it is asked about must not end the measurement.
IGNORE_ERRORS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
x.XSetErrorHandler(IGNORE_ERRORS)
root = x.XDefaultRootWindow(display)
names = [x.XInternAtom(display, b"WM_NAME", 0), x.XInternAtom(display, b"_NET_WM_NAME", 0)]
x.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY_MASK)
x.XSync(display, 0)
connection = x.XConnectionNumber(display)


def caption(window):
    for atom in names:
        kind, size, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        if x.XGetWindowProperty(display, window, atom, 0, 256, 0, 0, ctypes.byref(kind), ctypes.byref(size),
                                ctypes.byref(count), ctypes.byref(after), ctypes.byref(data)) == 0 and data:
            text = ctypes.string_at(data, count.value)
            x.XFree(data)
            if text:
                return text
    return b""


def one_start(binary):
    """Milliseconds from just before the exec to the window mapped and to the first frame."""
    try:
        os.remove(os.path.join(workdir, "data", "settings.txt"))  # every start is a first start
    except FileNotFoundError:
        pass
    event = (ctypes.c_ulong * 24)()
    mapped = shown = None
    begun = time.monotonic()
    clock = subprocess.Popen([binary], cwd=workdir, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while shown is None:
            if clock.poll() is not None:
                sys.exit(f"{binary} ended at start-up with status {clock.returncode}")
            if time.monotonic() - begun > 20:
                sys.exit(f"{binary}: no countdown in the caption after 20 s")
            if not x.XPending(display):
                select.select([connection], [], [], 0.5)
                continue
            x.XNextEvent(display, event)
            now = time.monotonic()
            kind = event[0] & 0xFFFFFFFF
            if kind == CREATE_NOTIFY:
                # Watched from its creation on, and its caption looked at once in case it changed
                # before the watch began.
                window = event[5]
                x.XSelectInput(display, window, PROPERTY_CHANGE_MASK | STRUCTURE_NOTIFY_MASK)
                x.XSync(display, 0)
                if caption(window).startswith(b"GW - "):
                    shown = time.monotonic()
            elif kind == MAP_NOTIFY and mapped is None:
                mapped = now
            elif kind == PROPERTY_NOTIFY and event[5] in names and caption(event[4]).startswith(b"GW - "):
                shown = now
    finally:
        clock.send_signal(signal.SIGTERM)
        clock.wait()
    return (None if mapped is None else 1000 * (mapped - begun)), 1000 * (shown - begun)


results = {binary: [] for binary in binaries}
for _ in range(starts):
    for binary in binaries:
        results[binary].append(one_start(binary))
medians = {}
for binary in binaries:
    frames = [frame for _, frame in results[binary]]
    maps = [m for m, _ in results[binary] if m is not None]
    mapped = f"{statistics.median(maps):.1f} ms" if maps else "not seen"
    medians[binary] = statistics.median(frames)
    print(f"    {binary}: first frame after {medians[binary]:.1f} ms "
          f"({min(frames):.1f}, {max(frames):.1f}; window mapped after {mapped})")
ratio = medians[binaries[0]] / medians[binaries[1]]
print(f"    the clock's / the floor's: {ratio:.2f} (target <= {max_ratio}: {'met' if ratio <= max_ratio else 'MISSED'})")
sys.exit(0 if ratio <= max_ratio else 1)
PY
exit $FAILED
