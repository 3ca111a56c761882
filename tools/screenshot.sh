#!/usr/bin/env bash
# Takes the README's pictures: the clock window, and the city panel over the sample town, from the
# real binary in a real X server at a fixed evening moment.
#   tools/screenshot.sh [build/gloamwatch]
source "$(dirname "$0")/../tests/e2e/lib.sh"
e2e_begin "${1:-$E2E_ROOT/build/gloamwatch}"
cp "$E2E_ROOT/tools/sample/city_fr.xml" "$E2E_WORK/data/city_fr.xml"

start_clock_at '2026-12-16 21:42:10'
wait_for 5 bash -c "xprop -id $GW_WINDOW WM_NAME | grep -q 'GW - '" || fail "the clock never showed its countdown"
sleep 1
screenshot "$E2E_ROOT/docs/screenshot-main.png"

click_at 466 100
wait_for 3 bash -c "[ \"\$(xwininfo -id $GW_WINDOW | sed -n 's/^ *Width: //p')\" = 968 ]" || fail "the city panel did not open"
sleep 1
screenshot "$E2E_ROOT/docs/screenshot-city.png"
stop_clock || true
echo "docs/screenshot-main.png and docs/screenshot-city.png written"
