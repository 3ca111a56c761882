#!/usr/bin/env bash
# A name server that never answers, as a player behind a broken network meets it: getaddrinfo,
# preloaded, holds every lookup for a minute. A pressed refresh is still over within its time
# limit (the next press is taken and asks again), and the clock closes within a second while a
# lookup hangs, its feed helper killed with it; the clock itself never maps libcurl or libxml2. The limit is the player's 20 s divided by the test knob: 4 s.
#   tests/e2e/test_stuck_resolver.sh path/to/gloamwatch build-folder
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
presses_only
quick_waits 5
LIMIT=4
PRELOAD="$(realpath "$2")/libgw_hanging_getaddrinfo.so"
[ -f "$PRELOAD" ] || fail "no resolver stand-in at $PRELOAD"

printf 'cle\n' >"$E2E_WORK/data/apikey_fr.txt"
printf 'https://hordes.invalid\n' >"$E2E_WORK/data/feed_address.txt"
lookups="$E2E_WORK/lookups.log"
touch "$lookups"

start_clock env LD_PRELOAD="$PRELOAD" GW_RESOLVER_LOG="$lookups" GW_RESOLVER_HANG=60
open_city_panel
press_refresh
wait_for 5 test "$(wc -l <"$lookups")" -ge 1 || fail "the press did not look the server's name up"
first=$(date +%s.%N)

# A press while the refresh runs is ignored: one a second past the limit after the first is taken
# only if the first refresh ended within its limit.
sleep "$(awk -v first="$first" -v now="$(date +%s.%N)" -v limit=$LIMIT 'BEGIN { w = first + limit + 1 - now; print (w > 0 ? w : 0) }')"
press_refresh
wait_for 3 test "$(wc -l <"$lookups")" -ge 2 ||
    fail "the refresh was not over $((LIMIT + 2)) s after the press: the lookup held it"

# The lookup hangs in the feed's helper, a child of the clock; the clock itself has mapped none of
# the network's, TLS's or the parser's libraries, nor does its binary ask for them.
helper=$(pgrep -P "$GW_PID" -x gloamwatch-feed || true)
[ -n "$helper" ] || fail "no helper process under the clock during the lookup"
mapped=$(grep -oE '[^/]*(libcurl|libgnutls|libssl|libcrypto|libnghttp2|libxml2|libicu)[^/ ]*$' "/proc/$GW_PID/maps" | sort -u || true)
[ -z "$mapped" ] || fail "the clock maps $mapped"
linked=$(ldd "$GW_BINARY" | grep -E 'libcurl|libgnutls|libssl|libcrypto|libxml2|libicu' || true)
[ -z "$linked" ] || fail "the clock's binary needs $linked"

# Closing while a lookup hangs: the clock is gone within a second, and its helper with it.
stop_within_a_second "during a lookup"
! kill -0 "$helper" 2>/dev/null || fail "the helper $helper outlived the clock"
echo "PASS: stuck resolver"
