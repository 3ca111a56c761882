#!/usr/bin/env bash
# What the running clock costs a player's machine while it just counts down, against the least a
# window like it can cost, and how soon it shows its first frame. All in one real X server (Xvfb),
# one program after the other:
#   1. the clock with the panel collapsed, the sample feed in its data folder;
#   2. the clock with the city panel open over the sample feed;
#   3. the floor: build-bench/gloamwatch_floor, a 475 x 480 window with the clock's video settings
#      filled and flipped four times a second, nothing else;
#   4. the time from the exec to the first frame, the clock's (and the comparison clock's, when one
#      is given) started FIRST_FRAME_STARTS times in turn (7).
# For 1 to 3: the CPU used over the measured span, as a percentage of one core, from the utime and
# stime of /proc/PID/stat read when start-up has settled and again at the end, so that start-up is
# left out; and the peak resident memory, VmHWM of /proc/PID/status, read just before the program
# is stopped. Then the clock's CPU as a ratio to the floor's, and the X server's own CPU meanwhile.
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
MAX_CPU_COLLAPSED=0.5
MAX_CPU_PANEL=0.7
MAX_RESIDENT_MIB=40
MAX_FLOOR_RATIO=2

[ -z "$COMPARISON" ] || [ -x "$COMPARISON" ] || fail "no comparison clock at $COMPARISON"
COMPARISON=${COMPARISON:+$(realpath "$COMPARISON")}

# The floor is a target of the benchmark's build.
FLOOR="$ROOT/build-bench/gloamwatch_floor"
bash "$ROOT/tools/install-deps.sh" run libbenchmark-dev >/dev/null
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

FAILED=0
declare -A CPU

# $1: the run's name, $2: "collapsed", "panel" or "floor".
measure() {
    local name=$1 layout=$2
    if [ "$layout" = floor ]; then
        # Started and found as the clock is, and stopped by the same SIGTERM.
        local clock_binary=$GW_BINARY
        GW_BINARY=$FLOOR
        start_clock
        GW_BINARY=$clock_binary
    else
        start_clock
        wait_for 10 bash -c "xprop -id $GW_WINDOW WM_NAME | grep -q 'GW - '" || fail "$name: the clock never ticked"
    fi
    if [ "$layout" = panel ]; then
        click_at 466 100
        wait_for 3 bash -c "[ \"\$(xwininfo -id $GW_WINDOW | sed -n 's/^ *Width: //p')\" = 968 ]" ||
            fail "$name: the upper arrow did not open the panel (width $(window_width))"
    fi
    sleep "$SETTLE_SECONDS"

    local began ticks_before xvfb_before sound_before
    began=$(date +%s.%N)
    ticks_before=$(cpu_ticks "$GW_PID")
    xvfb_before=$(cpu_ticks "$XVFB_PID")
    sound_before=$(sound_server_ticks)
    sleep "$SECONDS_PER_RUN"
    local ticks=$(($(cpu_ticks "$GW_PID") - ticks_before))
    local xvfb_ticks=$(($(cpu_ticks "$XVFB_PID") - xvfb_before))
    local sound_ticks=$(($(sound_server_ticks) - sound_before))
    local ended
    ended=$(date +%s.%N)
    local kib width
    kib=$(peak_kib "$GW_PID")
    width=$(window_width)

    stop_clock || fail "$name: ended with status $?"

    local limit=$MAX_CPU_COLLAPSED
    [ "$layout" = panel ] && limit=$MAX_CPU_PANEL
    [ "$layout" = floor ] && limit=""
    local cpu
    cpu=$(awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" -v a="$began" -v b="$ended" \
        'BEGIN { printf "%.3f", 100 * t / hz / (b - a) }')
    CPU[$layout]=$cpu
    awk -v name="$name" -v width="$width" -v cpu="$cpu" -v ticks="$ticks" -v hz="$(getconf CLK_TCK)" \
        -v a="$began" -v b="$ended" -v kib="$kib" -v limit="$limit" -v max_mib="$MAX_RESIDENT_MIB" \
        -v xvfb="$xvfb_ticks" -v sound="$sound_ticks" -v servers="${#SOUND_SERVER_PIDS[@]}" '
        BEGIN {
            mib = kib / 1024
            printf "%s (window %s px wide, %.1f s): CPU %.2f %% of one core (%.2f s), peak resident %.1f MiB\n", \
                name, width, b - a, cpu, ticks / hz, mib
            if (limit != "") {
                printf "    targets: CPU <= %s %%: %s; peak resident <= %s MiB: %s\n", limit, \
                    (cpu <= limit ? "met" : "MISSED"), max_mib, (mib <= max_mib ? "met" : "MISSED")
            }
            printf "    the X server meanwhile: %.2f %% of one core\n", 100 * xvfb / hz / (b - a)
            if (servers > 0) {
                printf "    the sound server meanwhile: %.2f %% of one core\n", 100 * sound / hz / (b - a)
            }
            exit (limit == "" || (cpu <= limit && mib <= max_mib)) ? 0 : 1
        }' || FAILED=1
}

measure "collapsed" collapsed
measure "city panel" panel
measure "floor" floor

echo "The clock's CPU as a ratio to the floor's (target <= $MAX_FLOOR_RATIO):"
for layout in collapsed panel; do
    awk -v name="$layout" -v cpu="${CPU[$layout]}" -v floor="${CPU[floor]}" -v max="$MAX_FLOOR_RATIO" '
        BEGIN {
            if (floor <= 0) { printf "    %s: the floor measured no CPU at all\n", name; exit 1 }
            ratio = cpu / floor
            printf "    %-9s %.2f  %s\n", name, ratio, (ratio <= max ? "met" : "MISSED")
            exit ratio <= max ? 0 : 1
        }' || FAILED=1
done

# Exec to first frame: the X server tells when the caption becomes the countdown ("GW - ..."),
# which the first Tick sets just before its flip. An event (PropertyNotify), so no polling stands
# between the frame and its time; the starts alternate between the binaries, so that a burst of
# load from other work falls on each alike.
echo "Time from exec to the first frame, median of $STARTS starts (min, max; window mapped):"
/usr/bin/python3 - "$STARTS" "$E2E_WORK" "$GW_BINARY" ${COMPARISON:+"$COMPARISON"} <<'PY' || fail "the first frame could not be timed"
import ctypes, ctypes.util, os, select, signal, statistics, subprocess, sys, time

starts, workdir, binaries = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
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
for binary in binaries:
    frames = [frame for _, frame in results[binary]]
    maps = [m for m, _ in results[binary] if m is not None]
    mapped = f"{statistics.median(maps):.1f} ms" if maps else "not seen"
    print(f"    {binary}: first frame after {statistics.median(frames):.1f} ms "
          f"({min(frames):.1f}, {max(frames):.1f}; window mapped after {mapped})")
PY
exit $FAILED
