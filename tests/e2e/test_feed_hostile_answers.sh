#!/usr/bin/env bash
# What only the running clock shows of a hostile network or feed. 1: with http_proxy, HTTPS_PROXY
# and ALL_PROXY set, a refresh from the loopback server goes to it directly, key and all: the proxy
# stand-in sees nothing. 2: a feed whose root carries 100,000 attributes, saved in the folder,
# neither holds the first frame back nor the quit. 3: SIGTERM while the worker reads a 4 MiB feed
# of 140,000 citizens ends the clock within a second, the file left as it was.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
presses_only

FIXTURE="$E2E_ROOT/tests/fixtures/city/town.xml"

# The proxy stand-in first: a request sent through it would be logged as "GET http://127.0.0.1:...".
SERVER_DIR="$E2E_WORK/proxy"
start_feed_server --feed "$FIXTURE" --lifetime 600
PROXY_PORT=$PORT
PROXY_LOG="$SERVER_DIR/requests.log"
SERVER_DIR="$E2E_WORK/server"
start_feed_server --feed "$FIXTURE" --lifetime 600

# 1. Every way the environment names a proxy, in both cases.
printf 'cle-secrete\n' >"$E2E_WORK/data/apikey_fr.txt"
printf 'http://127.0.0.1:%s\n' "$PORT" >"$E2E_WORK/data/feed_address.txt"
for name in http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY; do
    export "$name=http://127.0.0.1:$PROXY_PORT"
done
start_clock_at '2026-12-16 15:00:00'
open_city_panel
press_refresh
wait_for_requests 10 1 || fail "the loopback server never saw the refresh (the proxy saw $(wc -l <"$PROXY_LOG"))"
[ ! -s "$PROXY_LOG" ] || fail "the proxy saw the key's request: $(cat "$PROXY_LOG")"
grep -q '^GET /api/x/v2/xml/town?userkey=cle-secrete' "$SERVER_DIR/requests.log" ||
    fail "the server saw $(cat "$SERVER_DIR/requests.log")"
wait_for 10 cmp -s "$FIXTURE" "$E2E_WORK/data/city_fr.xml" || fail "the answer was not saved"
stop_within_a_second "after a refresh with proxies in the environment"
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY
rm "$E2E_WORK/data/feed_address.txt"

# 2. A saved feed the parser would compare attribute by attribute for most of a minute.
python3 - "$E2E_WORK/data/city_fr.xml" <<'PY'
import sys
attributes = "".join(' a%d=""' % i for i in range(100000))
open(sys.argv[1], "w").write('<?xml version="1.0"?>\n<hordes%s><data><city city="Ville"/></data></hordes>\n' % attributes)
PY
cp "$E2E_WORK/data/city_fr.xml" "$E2E_WORK/crowded.xml"
started=$(date +%s.%N)
start_clock_at '2026-12-16 15:00:00'
wait_for_countdown 3 "no first frame within 3 s of a crowded feed's start"
wait_for 3 grep -q 'trop d.attributs' "$E2E_WORK/stderr.txt" || fail "the crowded feed was not said to be refused"
awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { exit !(b - a < 3.0) }' || fail "the start took over 3 s"
stop_within_a_second "with a crowded feed in the folder"
cmp -s "$E2E_WORK/crowded.xml" "$E2E_WORK/data/city_fr.xml" || fail "the crowded feed was changed"

# 3. SIGTERM while the largest feed the clock reads is being read, again and again.
python3 - "$E2E_WORK/data/city_fr.xml" <<'PY'
import sys
names = "".join('<citizen name="c%d"/>' % i for i in range(140000))
open(sys.argv[1], "w").write('<hordes><data><city city="Ville"/><citizens>%s</citizens></data></hordes>\n' % names)
PY
cp "$E2E_WORK/data/city_fr.xml" "$E2E_WORK/large.xml"
for delay in 0 0.05 0.1; do
    start_clock_at '2026-12-16 15:00:00'
    wait_for_countdown 5 "no first frame with a large feed"
    # Each new stamp is read again by the worker: the signal comes while it reads.
    touch "$E2E_WORK/data/city_fr.xml"
    sleep "$delay"
    stop_within_a_second "SIGTERM $delay s into a read of a 4 MiB feed"
done
cmp -s "$E2E_WORK/large.xml" "$E2E_WORK/data/city_fr.xml" || fail "the large feed was changed"
echo "PASS"
