# Shared by the end-to-end tests: a real X server, the real binary in a working directory of its
# own, and the player's tools (xdotool to click and type, xprop to read the caption, import to
# capture the window). Source it; call e2e_begin first.

set -euo pipefail

E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
E2E_PIDS=()

# Runs the calling script again on a session bus of its own, which ends with it, so that its
# notifications reach only its own stand-in service.
on_a_private_bus() {
    if [ -z "${GW_PRIVATE_BUS:-}" ]; then
        GW_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
    fi
}

fail() {
    echo "FAIL: $*" >&2
    # GW_E2E_KEEP=DIR keeps the failed test's working folder (captures, logs) for a look.
    if [ -n "${GW_E2E_KEEP:-}" ] && [ -n "${E2E_WORK:-}" ]; then
        rm -rf "$GW_E2E_KEEP" && cp -r "$E2E_WORK" "$GW_E2E_KEEP" 2>/dev/null || true
    fi
    if [ -n "${E2E_WORK:-}" ] && [ -f "$E2E_WORK/stderr.txt" ]; then
        echo "--- the clock's standard error:" >&2
        cat "$E2E_WORK/stderr.txt" >&2
    fi
    if [ -n "${E2E_WORK:-}" ] && [ -s "$E2E_WORK/xvfb.log" ]; then
        echo "--- the X server's last words:" >&2
        tail -n 15 "$E2E_WORK/xvfb.log" >&2
    fi
    exit 1
}

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${E2E_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    [ -n "${E2E_WORK:-}" ] && rm -rf "$E2E_WORK"
}

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# $1: the gloamwatch binary. Starts Xvfb on a free display (a screen of E2E_SCREEN when set) and
# makes the working directory.
e2e_begin() {
    GW_BINARY=$(realpath "$1")
    [ -x "$GW_BINARY" ] || fail "no binary at $1"
    trap e2e_cleanup EXIT
    E2E_WORK=$(mktemp -d /tmp/gloamwatch-e2e-XXXXXX)
    # Xvfb takes a free display itself and names it once it listens: a display chosen here could
    # be taken by another test's server between the choice and the start.
    # -noreset: the server stays as it is between one client and the next, with no instant in which
    # it is starting over when the clock connects.
    Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-2200x1200x24}" -nolisten tcp -noreset 3>"$E2E_WORK/display" >"$E2E_WORK/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    wait_for 10 test -s "$E2E_WORK/display" || fail "Xvfb did not start"
    export DISPLAY=":$(head -n 1 "$E2E_WORK/display")"
    wait_for 10 xdpyinfo || fail "Xvfb did not start on $DISPLAY"
    # A desktop session names its X cookie; a test that gives the clock a home of its own must not
    # take the cookie away with the old home.
    export XAUTHORITY="${XAUTHORITY:-${HOME:-/root}/.Xauthority}"
    local folder
    for folder in img polices sons; do
        ln -s "$E2E_ROOT/$folder" "$E2E_WORK/$folder"
    done
    mkdir "$E2E_WORK/data"
    SERVER_DIR="$E2E_WORK/server"
    export SDL_VIDEODRIVER=x11
    export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
}

# What the X server looked like to this test, for a failure's message.
display_state() {
    local answer=no
    # Our server's screen is 2200x1200: another size would be another server behind the same name.
    xdpyinfo >/dev/null 2>&1 && answer="yes, $(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9x]*\).*/\1/p')"
    local bare=no
    env -u XAUTHORITY HOME=/nonexistent xdpyinfo >/dev/null 2>&1 && bare=yes
    echo "DISPLAY=$DISPLAY XAUTHORITY=$XAUTHORITY, xdpyinfo answers: $answer, without a cookie: $bare;" \
        "sockets: $(ls -A /tmp/.X11-unix 2>/dev/null | tr '\n' ' ')"
}

# Starts the clock at a faked time which then runs on, given as Paris reads it (the clock keeps the
# game's time, Paris's, whatever the machine's zone): libfaketime preloaded into the clock itself
# (the faketime wrapper would stand between us and its signals), told the instant in seconds since
# the epoch so that no time zone stands between. Extra arguments are a command prefix, as
# start_clock's.
start_clock_at() {
    local lib instant
    lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
    [ -n "$lib" ] || fail "libfaketime is not installed"
    instant=$(TZ=Europe/Paris date -d "$1" +%s)
    start_clock env LD_PRELOAD="$lib" FAKETIME_FMT=%s "FAKETIME=@$instant" FAKETIME_DONT_FAKE_MONOTONIC=1 "${@:2}"
}

# Starts the clock in the working directory (GW_RUN_DIR when set); extra arguments are a command
# prefix.
start_clock() {
    # Every start is a first start: the options a previous run switched are not remembered.
    if [ -n "${E2E_SETTINGS:-}" ]; then
        printf '%s\n' "$E2E_SETTINGS" >"$E2E_WORK/data/settings.txt"
    else
        rm -f "$E2E_WORK/data/settings.txt"
    fi
    (cd "${GW_RUN_DIR:-$E2E_WORK}" && exec "$@" "$GW_BINARY" >"$E2E_WORK/stdout.txt" 2>"$E2E_WORK/stderr.txt") &
    GW_PID=$!
    E2E_PIDS+=("$GW_PID")
    GW_WINDOW=""
    local deadline=$((SECONDS + 20))
    while [ -z "$GW_WINDOW" ]; do
        GW_WINDOW=$(xdotool search --onlyvisible --pid "$GW_PID" 2>/dev/null | head -n 1 || true)
        [ -n "$GW_WINDOW" ] && break
        GW_WINDOW=$(xdotool search --onlyvisible --name '^(GW - |Gloamwatch$)' 2>/dev/null | head -n 1 || true)
        [ -n "$GW_WINDOW" ] && break
        kill -0 "$GW_PID" 2>/dev/null || fail "the clock stopped at start-up ($(display_state))"
        [ $SECONDS -lt $deadline ] || fail "no window after 20 s"
        sleep 0.1
    done
}

caption() {
    xprop -id "$GW_WINDOW" WM_NAME | sed -n 's/^WM_NAME([A-Z_0-9]*) = "\(.*\)"$/\1/p'
}

# The first Tick names a countdown in the caption: before it, a press lands on nothing drawn.
# $1: seconds to wait (10), $2: the failure's words.
wait_for_countdown() {
    wait_for "${1:-10}" caption_counts || fail "${2:-no countdown in the caption}"
}
caption_counts() {
    caption | grep -q '^GW - '
}

# The countdown of the caption in seconds.
countdown_in_caption() {
    local text
    text=$(caption)
    [[ "$text" =~ ^GW\ -\ ([0-9]{2}):([0-9]{2}):([0-9]{2})$ ]] || fail "caption is \"$text\""
    echo $((10#${BASH_REMATCH[1]} * 3600 + 10#${BASH_REMATCH[2]} * 60 + 10#${BASH_REMATCH[3]}))
}

window_width() {
    xwininfo -id "$GW_WINDOW" | sed -n 's/^ *Width: //p'
}

# Waits up to 3 s for the window to be $1 pixels wide; $2: the failure's words.
wait_for_width() {
    wait_for 3 width_is "$1" || fail "$2 (the window is $(window_width) wide)"
}
width_is() {
    [ "$(window_width)" = "$1" ]
}

# The upper arrow opens the city panel. After presses_only, the key is put back only once the
# opening has passed: a panel opened over an old town, or none, with a key asks for it at once.
open_city_panel() {
    wait_for_countdown 10 "the clock never ticked"
    local key="$E2E_WORK/data/apikey_fr.txt" held=""
    if [ -n "${GW_PRESSES_ONLY:-}" ] && [ -e "$key" ]; then
        held="$E2E_WORK/apikey_fr.txt.held"
        mv "$key" "$held"
    fi
    click_at 466 100
    wait_for_width 968 "the upper arrow did not widen the window to 968"
    if [ -n "$held" ]; then
        # The opening is looked at in the pass that widened the window; half a second covers it.
        sleep 0.5
        mv "$held" "$key"
    fi
}

# A left click at window coordinates.
click_at() {
    xdotool mousemove --window "$GW_WINDOW" "$1" "$2" click 1
    sleep 0.1
}

type_keys() {
    local key
    for key in "$@"; do
        xdotool key --window "$GW_WINDOW" "$key"
        sleep 0.05
    done
}

# The clock's test knob (src/app/test_knobs.h): the waits of the refresh divided by $1, so that a
# test of ten presses and a server that never answers is not a test of minutes. Before start_clock.
quick_waits() {
    export GLOAMWATCH_TEST_WAIT_DIVISOR=$1
}

# A press in the city panel that the clock will not ignore: at least the press spacing (10 s, or
# as the knob divides it) after the last one, and a margin for a loaded machine.
GW_LAST_REFRESH_PRESS=0
press_refresh() {
    local now
    now=$(date +%s.%N)
    local wait
    wait=$(awk -v last="$GW_LAST_REFRESH_PRESS" -v now="$now" -v d="${GLOAMWATCH_TEST_WAIT_DIVISOR:-1}" \
        'BEGIN { s = int(10 / d); if (s < 1) s = 1; w = last + s + 1.5 - now; print (w > 0 ? w : 0) }')
    sleep "$wait"
    click_at 600 300
    GW_LAST_REFRESH_PRESS=$(date +%s.%N)
}

# The feed server of tests/e2e/feed_server.py on the loopback, in $SERVER_DIR, its port in $PORT;
# what it answers is written to $SERVER_DIR/control. Extra arguments go to the server.
start_feed_server() {
    mkdir -p "$SERVER_DIR"
    python3 "$E2E_ROOT/tests/e2e/feed_server.py" --port-file "$SERVER_DIR/port" --log "$SERVER_DIR/requests.log" \
        --control "$SERVER_DIR/control" "$@" &
    E2E_PIDS+=($!)
    wait_for 10 test -s "$SERVER_DIR/port" || fail "the feed server did not start"
    touch "$SERVER_DIR/requests.log"
    PORT=$(cat "$SERVER_DIR/port")
}

request_count() {
    wc -l <"$SERVER_DIR/requests.log"
}

# Waits up to $1 seconds for the server to have seen $2 requests in all.
wait_for_requests() {
    wait_for "$1" requests_reach "$2"
}
requests_reach() {
    [ "$(request_count)" -ge "$1" ]
}

# The town refreshed by presses alone, so that the server's requests are theirs: the panel opened
# by open_city_panel finds no key, as a player's before they pasted it.
presses_only() {
    GW_PRESSES_ONLY=1
}

# Starts the stand-in notification service on the private session bus, its log in $1, alive for
# $2 seconds, any further arguments its own (--answer ...); SERVICE_PID names it.
start_notification_service() {
    local log=$1 lifetime=$2
    shift 2
    rm -f "$E2E_WORK/service-ready"
    /usr/bin/python3 "$E2E_ROOT/tests/e2e/fake_notifications.py" --log "$log" \
        --ready "$E2E_WORK/service-ready" --lifetime "$lifetime" "$@" &
    SERVICE_PID=$!
    E2E_PIDS+=("$SERVICE_PID")
    wait_for 15 test -f "$E2E_WORK/service-ready" || fail "the notification service did not start"
}

screenshot() {
    import -window "$GW_WINDOW" "png:$1"
}

# $2: a crop geometry of a fresh capture, kept in $1.
crop_of_window() {
    screenshot "$E2E_WORK/full.png"
    convert "$E2E_WORK/full.png" -crop "$2" +repage "png:$1"
}

# How many pixels of two pictures differ beyond a small fuzz.
differing_pixels() {
    compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 || true
}

# "r g b" of one pixel of a picture.
pixel_of() {
    convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)] %[fx:int(255*p{'"$2"','"$3"'}.g)] %[fx:int(255*p{'"$2"','"$3"'}.b)]' info:
}

# Ends the clock with SIGTERM and returns its exit status.
stop_clock() {
    kill -TERM "$GW_PID" 2>/dev/null || true
    local status=0
    wait "$GW_PID" || status=$?
    return $status
}

# SIGTERM, and the clock must be gone within a second, cleanly; $1 names the moment in a failure.
stop_within_a_second() {
    local before after
    before=$(date +%s.%N)
    stop_clock || fail "$1: the clock did not stop cleanly"
    after=$(date +%s.%N)
    awk -v a="$before" -v b="$after" 'BEGIN { exit !(b - a < 1.0) }' ||
        fail "$1: the clock took $(awk -v a="$before" -v b="$after" 'BEGIN { print b - a }') s to close"
}

# A pixel at which the two lamp pictures differ and neither is the key blue:
# "x y" in the lamp, then the unlit and the lit colour as "r g b r g b".
lamp_pixel() {
    python3 - "$E2E_ROOT/img/item_lamp.bmp" "$E2E_ROOT/img/h_deco.bmp" <<'PY'
import struct, sys
def bmp(path):
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bpp = struct.unpack_from("<H", data, 28)[0]
    assert bpp == 24, "lamps are 24-bit BMP files"
    stride = (width * 3 + 3) // 4 * 4
    rows = abs(height)
    pixels = {}
    for y in range(rows):
        row = rows - 1 - y if height > 0 else y
        for x in range(width):
            b, g, r = data[offset + row * stride + 3 * x: offset + row * stride + 3 * x + 3]
            pixels[(x, y)] = (r, g, b)
    return pixels
off, on = bmp(sys.argv[1]), bmp(sys.argv[2])
for (x, y), colour in off.items():
    other = on.get((x, y))
    if other and colour != (0, 0, 255) and other != (0, 0, 255) and sum(abs(a - b) for a, b in zip(colour, other)) > 60:
        print(x, y, *colour, *other)
        break
PY
}
