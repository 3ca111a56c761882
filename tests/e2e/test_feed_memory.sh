#!/usr/bin/env bash
# What a large feed leaves in the clock: feeds of 4 MiB (the download's cap) read one after the
# other must give the clock's memory back. The real binary under Xvfb, the city panel open, refreshed
# by presses from a loopback feed server that serves, in turn, the sample town with its citizens
# repeated to 4 MiB and the sample padded to the cap with a comment; the clock's resident size
# (VmRSS) after the readings must be within 10 MiB of what it was before the first. The download
# and the reading are the feed helper's (a process of its own); this holds the clock to it.
#   tests/e2e/test_feed_memory.sh path/to/gloamwatch
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
MAX_GROWTH_KIB=$((10 * 1024))
REFRESHES=4

# The sample town, of this very minute (a panel opened over an older town would ask for it at once).
now=$(TZ=Europe/Paris date '+%Y-%m-%d %H:%M:%S')
sed "s/datetime=\"[^\"]*\"/datetime=\"$now\"/" "$E2E_ROOT/tools/sample/city_fr.xml" >"$E2E_WORK/data/city_fr.xml"
/usr/bin/python3 - "$E2E_WORK/data/city_fr.xml" "$E2E_WORK" <<'PY'
import re, sys
sample = open(sys.argv[1], encoding="utf-8").read()
cap = 4 * 1024 * 1024
open_tag, close_tag = "<citizens>", "</citizens>"
head, rest = sample.split(open_tag, 1)
listed, tail = rest.split(close_tag, 1)
lines = [line for line in listed.splitlines() if "<citizen " in line]
body, i = [], 0
size = len((head + open_tag + "\n" + close_tag + tail).encode())
while True:
    line = lines[i % len(lines)] + "\n"
    if size + len(line.encode()) > cap:
        break
    body.append(line)
    size += len(line.encode())
    i += 1
crowded = head + open_tag + "\n" + "".join(body) + close_tag + tail
padding_needed = cap - len(sample.encode()) - len("<!--  -->".encode())
padded = sample.replace("<hordes>", "<!-- " + " " * padding_needed + " --><hordes>", 1)
for name, text in (("crowded.xml", crowded), ("padded.xml", padded)):
    data = text.encode()
    assert len(data) <= cap, (name, len(data))
    open(sys.argv[2] + "/" + name, "wb").write(data)
print(f"{i} citizens in {size} bytes; padded to {len(padded.encode())} bytes", file=sys.stderr)
PY
start_feed_server --feed "$E2E_WORK/crowded.xml" --lifetime 300
printf 'cle\n' >"$E2E_WORK/data/apikey_fr.txt"
printf 'http://127.0.0.1:%s\n' "$PORT" >"$E2E_WORK/data/feed_address.txt"
quick_waits 5

resident_kib() {
    awk '$1 == "VmRSS:" { print $2 }' "/proc/$GW_PID/status"
}
peak_kib() {
    awk '$1 == "VmHWM:" { print $2 }' "/proc/$GW_PID/status"
}

start_clock
open_city_panel
sleep 3
idle=$(resident_kib)
idle_peak=$(peak_kib)

for ((refresh = 1; refresh <= REFRESHES; refresh++)); do
    served="$E2E_WORK/crowded.xml"
    ((refresh % 2 == 0)) && served="$E2E_WORK/padded.xml"
    printf 'ok %s\n' "$served" >"$SERVER_DIR/control"
    press_refresh
    wait_for_requests 15 "$refresh" || fail "refresh $refresh: the server saw no request"
    wait_for 15 cmp -s "$served" "$E2E_WORK/data/city_fr.xml" ||
        fail "refresh $refresh: the feed of 4 MiB was not taken ($(stat -c %s "$E2E_WORK/data/city_fr.xml") bytes kept)"
    kill -0 "$GW_PID" || fail "refresh $refresh: the clock is gone"
done
# The last reading swapped in, and a few seconds of idling after it.
sleep 4
after=$(resident_kib)
after_peak=$(peak_kib)
stop_clock || fail "the clock did not stop cleanly"
echo "resident: idle $((idle / 1024)) MiB (peak $((idle_peak / 1024))), after $REFRESHES feeds of 4 MiB" \
    "$((after / 1024)) MiB (peak $((after_peak / 1024))): $(((after - idle) / 1024)) MiB more"
# AddressSanitizer keeps freed memory in quarantine on purpose: under it the feeds are still taken
# in and the clock still lives, but its resident size says nothing of the program's own.
if ldd "$GW_BINARY" | grep -q libasan; then
    echo "AddressSanitizer's build: the resident size is not judged"
else
    [ $((after - idle)) -le $MAX_GROWTH_KIB ] ||
        fail "the clock kept $(((after - idle) / 1024)) MiB after reading feeds of 4 MiB (at most $((MAX_GROWTH_KIB / 1024)))"
fi
echo "PASS: feed memory"
