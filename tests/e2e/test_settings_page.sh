#!/usr/bin/env bash
# The settings page as a new player uses it, on a 1280 px screen: the wide window stays on the
# screen, the key is pasted from the desktop's clipboard, a clipboard owner that never answers
# freezes nothing and the primary selection is taken instead, and the values land in the player's
# files with their modes. Then the README's picture of the page, taken from this very binary.
# $2: the folder of the test tools (gw_selection_owner).
source "$(dirname "$0")/lib.sh"
E2E_SCREEN=1280x800x24
e2e_begin "$1"
TOOLS=$(realpath "${2:-build}")
OWNER="$TOOLS/gw_selection_owner"
[ -x "$OWNER" ] || fail "no gw_selection_owner in $TOOLS"

window_x() {
    xwininfo -id "$GW_WINDOW" | sed -n 's/^ *Absolute upper-left X: *//p'
}
x_is() {
    [ "$(window_x)" = "$1" ]
}
# $1: selection, $2: text or --mute. Waits until it owns the selection.
own_selection() {
    "$OWNER" "$1" "$2" >"$E2E_WORK/owner-$1.txt" &
    E2E_PIDS+=($!)
    wait_for 5 grep -q ready "$E2E_WORK/owner-$1.txt" || fail "the $1 owner did not start"
}
file_mode() {
    stat -c %a "$1"
}

start_clock
wait_for_countdown 10 "the clock never ticked"

# Near the right edge: the window widens within the screen and comes back when it narrows.
xdotool windowmove --sync "$GW_WINDOW" 800 100
wait_for 3 x_is 800 || fail "the window could not be placed at x 800 (it is at $(window_x))"
click_at 466 360
wait_for_width 968 "the lower arrow did not widen the window"
wait_for 3 x_is 312 || fail "the wide window was not moved to stay on the 1280 px screen (x $(window_x))"
click_at 466 360
wait_for_width 475 "the lower arrow did not narrow the window"
wait_for 3 x_is 800 || fail "the narrow window did not go back where it was (x $(window_x))"
click_at 466 360
wait_for_width 968 "the lower arrow did not open the settings page again"

# The key copied on MyHordes (Ctrl+C: CLIPBOARD), pasted with Ctrl+V into the first field.
own_selection CLIPBOARD "  0123456789abcdef0123456789abcdef
"
click_at 600 95
type_keys ctrl+v
sleep 0.5
type_keys Return
wait_for 3 test -s "$E2E_WORK/data/apikey_fr.txt" || fail "the pasted key was not saved"
[ "$(cat "$E2E_WORK/data/apikey_fr.txt")" = 0123456789abcdef0123456789abcdef ] ||
    fail "the key file holds \"$(cat "$E2E_WORK/data/apikey_fr.txt")\""
[ "$(file_mode "$E2E_WORK/data/apikey_fr.txt")" = 600 ] || fail "the key file's mode is $(file_mode "$E2E_WORK/data/apikey_fr.txt")"
! grep -q 0123456789abcdef "$E2E_WORK/stderr.txt" || fail "the key went to standard error"
crop_of_window "$E2E_WORK/key.png" 440x24+497+84
kill "${E2E_PIDS[-1]}" 2>/dev/null || true

# A clipboard owner that never answers, and a selected text: the middle button in the pseudo's
# field takes the selection after giving the clipboard up, the clock ticking all the while.
own_selection CLIPBOARD --mute
own_selection PRIMARY "Zoé"
before=$(countdown_in_caption)
xdotool mousemove --window "$GW_WINDOW" 600 335 click 2
sleep 1.2
during=$(countdown_in_caption)
[ "$during" -lt "$before" ] || fail "the clock stood still while the clipboard's owner kept silent ($before, then $during)"
sleep 2
type_keys Return
wait_for 3 test -s "$E2E_WORK/data/pseudo.txt" || fail "the selected pseudo was not saved"
[ "$(cat "$E2E_WORK/data/pseudo.txt")" = "Zoé" ] || fail "pseudo.txt holds \"$(cat "$E2E_WORK/data/pseudo.txt")\""
[ "$(file_mode "$E2E_WORK/data/pseudo.txt")" = 644 ] || fail "pseudo.txt's mode is $(file_mode "$E2E_WORK/data/pseudo.txt")"

# A value with a blank inside is refused: the server's file is not written.
click_at 600 255
type_keys h t t p s colon slash slash a space b Return
sleep 0.3
[ ! -e "$E2E_WORK/data/feed_address.txt" ] || fail "a server address with a blank was saved"
type_keys Escape
sleep 0.4
[ ! -e "$E2E_WORK/data/feed_address.txt" ] || fail "Escape saved the server address"

# The README's picture is this page, from this binary: same size, and the fields where it shows them.
screenshot "$E2E_WORK/page.png"
# GLOAMWATCH_WRITE_SCREENSHOT=1 takes the README's picture anew, when the page changed.
if [ -n "${GLOAMWATCH_WRITE_SCREENSHOT:-}" ]; then
    cp "$E2E_WORK/page.png" "$E2E_ROOT/docs/screenshot-settings.png"
fi
[ "$(identify -format %wx%h "$E2E_WORK/page.png")" = 968x480 ] || fail "the page is $(identify -format %wx%h "$E2E_WORK/page.png")"
[ "$(identify -format %wx%h "$E2E_ROOT/docs/screenshot-settings.png")" = 968x480 ] ||
    fail "docs/screenshot-settings.png is not a picture of the wide window"
grep -q '(docs/screenshot-settings.png)' "$E2E_ROOT/README.md" || fail "the README does not show the settings page"
convert "$E2E_ROOT/docs/screenshot-settings.png" -crop 493x480+475+0 +repage "$E2E_WORK/readme-page.png"
convert "$E2E_WORK/page.png" -crop 493x480+475+0 +repage "$E2E_WORK/this-page.png"
changed=$(differing_pixels "$E2E_WORK/readme-page.png" "$E2E_WORK/this-page.png")
[ "$changed" -lt 4000 ] || fail "the README's picture of the settings page is out of date ($changed pixels differ)"

stop_clock || fail "the clock did not stop cleanly"
echo "settings page: ok"
