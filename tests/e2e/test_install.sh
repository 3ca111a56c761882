#!/usr/bin/env bash
# The clock as a player installs it: `cmake --install` into a temporary prefix, the installed
# program started from an empty folder with a home of its own, its command line, what it does
# without a display, and the Debian package built, inspected, checked by lintian and unpacked.
# The package is never installed on this machine (CI runs as root on the developer's own).
# It also checks that the key lands in the player's XDG folder and that the options and the open
# panel (the city panel, then the spare area) come back after a restart.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
BUILD=$(dirname "$GW_BINARY")

for tool in cmake cpack desktop-file-validate appstreamcli lintian dpkg-deb dpkg-shlibdeps identify; do
    command -v "$tool" >/dev/null || fail "$tool is missing: bash tools/install-deps.sh package"
done
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
CONFIGURED_PREFIX=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$BUILD/CMakeCache.txt")
[ -n "$VERSION" ] && [ -n "$CONFIGURED_PREFIX" ] || fail "no version or prefix in $BUILD/CMakeCache.txt"

# Folders the player's runs use: an empty working directory, a home with nothing in it.
EMPTY="$E2E_WORK/empty"
PLAYER_HOME="$E2E_WORK/home"
RUNTIME_DIR="$E2E_WORK/runtime"
mkdir -p "$EMPTY" "$PLAYER_HOME" "$RUNTIME_DIR"
chmod 700 "$RUNTIME_DIR"
as_player() {  # runs a command in the empty folder as a desktop session would start it
    (cd "$EMPTY" && env -u XDG_DATA_HOME -u SDL_VIDEODRIVER HOME="$PLAYER_HOME" XDG_RUNTIME_DIR="$RUNTIME_DIR" "$@")
}
mode_of() {
    stat -c %a "$1"
}

# --- cmake --install -----------------------------------------------------------------------------
PREFIX="$E2E_WORK/prefix"
cmake --install "$BUILD" --prefix "$PREFIX" >"$E2E_WORK/install.log" || fail "cmake --install: $(cat "$E2E_WORK/install.log")"
# The feed's helper in the package's own libexec folder, where the clock finds it relative to itself.
[ -x "$PREFIX/libexec/gloamwatch/gloamwatch-feed" ] || fail "no helper at $PREFIX/libexec/gloamwatch/gloamwatch-feed"
[ -x "$PREFIX/bin/gloamwatch" ] || fail "no executable bin/gloamwatch"
for folder in img polices sons; do
    for file in "$E2E_ROOT/$folder"/*; do
        cmp -s "$file" "$PREFIX/share/gloamwatch/$folder/$(basename "$file")" ||
            fail "share/gloamwatch/$folder/$(basename "$file") is missing or differs"
    done
done
ls "$PREFIX/share/gloamwatch/polices"/LICENCE-*.txt >/dev/null || fail "the fonts' licences are not beside them"

desktop="$PREFIX/share/applications/gloamwatch.desktop"
[ -f "$desktop" ] || fail "no share/applications/gloamwatch.desktop"
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate has remarks: $report"
for key in 'Name' 'Name\[fr\]' 'Comment' 'Comment\[fr\]' 'Exec' 'Icon' 'Categories'; do
    grep -q "^$key=." "$desktop" || fail "the menu entry has no $key"
done
grep -qx 'Exec=gloamwatch' "$desktop" && grep -qx 'Icon=gloamwatch' "$desktop" || fail "Exec or Icon is not gloamwatch"
grep -q '^Categories=.*Utility;' "$desktop" || fail "the menu entry is not filed under Utility"

for size in 16 32 48 64 128 256; do
    icon="$PREFIX/share/icons/hicolor/${size}x${size}/apps/gloamwatch.png"
    [ "$(identify -format '%m %w %h' "$icon" 2>/dev/null)" = "PNG $size $size" ] ||
        fail "hicolor/${size}x${size}/apps/gloamwatch.png is not a $size px PNG"
done

metainfo="$PREFIX/share/metainfo/gloamwatch.metainfo.xml"
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
grep -q "<release version=\"$VERSION\"" "$metainfo" || fail "the metainfo has no release $VERSION"
grep -q '<launchable type="desktop-id">gloamwatch.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not launch gloamwatch.desktop"

for file in README.md copyright changelog.gz LICENCE-AllertaStencil.txt LICENCE-KaushanScript.txt \
    LICENCE-Oswald.txt LICENCE-Quicksand.txt LICENCE-VT323.txt; do
    [ -s "$PREFIX/share/doc/gloamwatch/$file" ] || fail "share/doc/gloamwatch/$file is missing"
done
zcat "$PREFIX/share/man/man1/gloamwatch.1.gz" | grep -q "gloamwatch $VERSION" || fail "the manual page is not for $VERSION"

# --- the command line, answered before anything opens -------------------------------------------
status=0
as_player "$PREFIX/bin/gloamwatch" --help >"$E2E_WORK/out" 2>"$E2E_WORK/err" || status=$?
[ "$status" -eq 0 ] || fail "--help gave status $status"
[ "$(head -n 1 "$E2E_WORK/out")" = "Utilisation : gloamwatch [OPTION]" ] || fail "--help printed: $(cat "$E2E_WORK/out")"
grep -q -- "--version" "$E2E_WORK/out" && grep -q "$CONFIGURED_PREFIX/share/gloamwatch" "$E2E_WORK/out" ||
    fail "--help does not name --version and the install's folder: $(cat "$E2E_WORK/out")"
[ ! -s "$E2E_WORK/err" ] || fail "--help wrote to stderr: $(cat "$E2E_WORK/err")"

status=0
as_player "$PREFIX/bin/gloamwatch" --version >"$E2E_WORK/out" 2>"$E2E_WORK/err" || status=$?
[ "$status" -eq 0 ] && [ "$(cat "$E2E_WORK/out")" = "gloamwatch $VERSION" ] ||
    fail "--version: status $status, printed \"$(cat "$E2E_WORK/out")\""

status=0
as_player "$PREFIX/bin/gloamwatch" --bogus >"$E2E_WORK/out" 2>"$E2E_WORK/err" || status=$?
[ "$status" -eq 2 ] || fail "an unknown option gave status $status, wanted 2"
[ ! -s "$E2E_WORK/out" ] || fail "an unknown option printed on stdout: $(cat "$E2E_WORK/out")"
nbsp=$'\xc2\xa0'
[ "$(sed -n 1p "$E2E_WORK/err")" = "gloamwatch : option inconnue «${nbsp}--bogus${nbsp}»" ] &&
    [ "$(sed -n 2p "$E2E_WORK/err")" = "Utilisation : gloamwatch [OPTION]" ] ||
    fail "an unknown option wrote: $(cat "$E2E_WORK/err")"
[ ! -e "$PLAYER_HOME/.local" ] || fail "answering the command line made the player's folder"

# --- no display: the video-mode message and status 1, not a clock nobody sees -----------------
# Far above the test servers' displays, which Xvfb numbers from the lowest free one: another test
# running beside this one does not take it between the check and its use.
free_display=$((${DISPLAY#:} + 100))
while [ -e "/tmp/.X11-unix/X$free_display" ] || [ -e "/tmp/.X$free_display-lock" ]; do
    free_display=$((free_display + 1))
done
expect_no_display() {  # $1: DISPLAY, or "" for none; $2: the reason expected after the message
    local status=0
    if [ -z "$1" ]; then
        as_player env -u DISPLAY timeout 20 "$PREFIX/bin/gloamwatch" >"$E2E_WORK/out" 2>"$E2E_WORK/err" || status=$?
    else
        as_player env DISPLAY="$1" timeout 20 "$PREFIX/bin/gloamwatch" >"$E2E_WORK/out" 2>"$E2E_WORK/err" || status=$?
    fi
    [ "$status" -eq 1 ] || fail "with DISPLAY=\"$1\": status $status, wanted 1 (stderr: $(cat "$E2E_WORK/err"))"
    [ "$(cat "$E2E_WORK/err")" = "Impossible de charger le mode vidéo : $2" ] ||
        fail "with DISPLAY=\"$1\" stderr was: $(cat "$E2E_WORK/err")"
}
expect_no_display "" "aucun écran (DISPLAY n'est pas défini)"
expect_no_display ":$free_display" "impossible d'ouvrir l'écran « :$free_display »"
# Named, SDL's off-screen driver is still used (the tests rely on it): the clock runs on.
status=0
as_player env -u DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 5 "$PREFIX/bin/gloamwatch" \
    >"$E2E_WORK/out" 2>"$E2E_WORK/err" || status=$?
[ "$status" -eq 124 ] || fail "with SDL_VIDEODRIVER=offscreen the clock stopped, status $status: $(cat "$E2E_WORK/err")"

# --- the binary alone, without its files ----------------------------------------------------------
mkdir -p "$E2E_WORK/lone/bin"
cp "$PREFIX/bin/gloamwatch" "$E2E_WORK/lone/bin/"
if [ -d "$CONFIGURED_PREFIX/share/gloamwatch/sons" ]; then
    echo "note: $CONFIGURED_PREFIX/share/gloamwatch is installed here, the lone binary would use it: not checked"
else
    status=0
    as_player "$E2E_WORK/lone/bin/gloamwatch" >"$E2E_WORK/out" 2>"$E2E_WORK/err" || status=$?
    [ "$status" -eq 1 ] || fail "without its files: status $status, wanted 1"
    expected="Impossible de trouver les images, polices et sons (img/, polices/, sons/) de Gloamwatch${nbsp}; cherchés dans : $EMPTY, $E2E_WORK/lone/share/gloamwatch, $CONFIGURED_PREFIX/share/gloamwatch"
    [ "$(cat "$E2E_WORK/err")" = "$expected" ] || fail "without its files stderr was: $(cat "$E2E_WORK/err")"
fi

# --- the installed clock, moved elsewhere, started as a player starts it ---------------------------
mv "$PREFIX" "$E2E_WORK/moved"
PREFIX="$E2E_WORK/moved"
GW_BINARY="$PREFIX/bin/gloamwatch"
GW_RUN_DIR="$EMPTY"
PLAYER_FOLDER="$PLAYER_HOME/.local/share/gloamwatch"
start_player_clock() {
    start_clock env -u XDG_DATA_HOME -u SDL_VIDEODRIVER HOME="$PLAYER_HOME" XDG_RUNTIME_DIR="$RUNTIME_DIR"
}
# A data/ folder of the player's own where the menu starts the clock (the home) is not its folder.
mkdir "$EMPTY/data"
start_player_clock
wait_for_countdown 5 "the installed clock shows no countdown"
[ "$(window_width)" = 475 ] || fail "the installed clock's window is $(window_width) wide"
[ -d "$PLAYER_FOLDER" ] && [ "$(mode_of "$PLAYER_FOLDER")" = 700 ] ||
    fail "the player's folder $PLAYER_FOLDER was not made owner-only"
stop_clock || fail "SIGTERM gave status $?"
[ ! -s "$E2E_WORK/stderr.txt" ] || fail "the installed clock wrote to stderr"
[ "$(ls -A "$EMPTY")" = data ] && [ -z "$(ls -A "$EMPTY/data")" ] ||
    fail "the clock wrote into the folder it was started from: $(ls -AR "$EMPTY")"
rmdir "$EMPTY/data"

# A refresh against a closed port on the loopback: the key file is made, nothing leaves the machine.
printf 'http://127.0.0.1:9\n' >"$PLAYER_FOLDER/feed_address.txt"
start_player_clock
wait_for_countdown 5 "no countdown in the caption"
click_at 466 100
wait_for_width 968 "the city panel did not open"
click_at 600 300
wait_for 5 test -e "$PLAYER_FOLDER/apikey_fr.txt" || fail "a press in the city panel made no key file in $PLAYER_FOLDER"
[ "$(mode_of "$PLAYER_FOLDER/apikey_fr.txt")" = 600 ] || fail "the key file is $(mode_of "$PLAYER_FOLDER/apikey_fr.txt"), not 600"

# Stops the clock as the system would and starts it again, which must show the area $1 open.
restart_open() {
    stop_clock || fail "SIGTERM gave status $?"
    start_player_clock
    wait_for_countdown 5 "no countdown after the restart"
    [ "$(window_width)" = 968 ] || fail "after the restart $1 is closed ($(window_width) px)"
}

# Both lamps lit and the panel open, stopped by the system, started again: as they were left.
read -r lx ly off_r off_g off_b on_r on_g on_b <<<"$(lamp_pixel)"
click_at 25 310
click_at 25 330
sleep 0.6
screenshot "$E2E_WORK/lit.png"
for row in 305 325; do
    [ "$(pixel_of "$E2E_WORK/lit.png" $((15 + lx)) $((row + ly)))" = "$on_r $on_g $on_b" ] || fail "the lamp at y $row did not light"
done
# A search typed last: its countdown goes on over the restart, neither 2 h nor 1 h 30 again.
click_at 370 157
type_keys 0 0 4 5 0 0 Return
sleep 0.3
restart_open "the city panel"
if [ "$(date +%H%M)" -gt 0041 ]; then  # during the attack the caption counts to its end instead
    left=$(countdown_in_caption)
    [ "$left" -le 2700 ] && [ "$left" -ge 2680 ] || fail "after the restart the search countdown reads $left s, not about 45 min"
fi
grep -Eqx 'fin_fouille=[0-9]+' "$PLAYER_FOLDER/settings.txt" || fail "no search end in settings.txt: $(cat "$PLAYER_FOLDER/settings.txt")"
sleep 0.6
screenshot "$E2E_WORK/restarted.png"
for row in 305 325; do
    [ "$(pixel_of "$E2E_WORK/restarted.png" $((15 + lx)) $((row + ly)))" = "$on_r $on_g $on_b" ] ||
        fail "after the restart the lamp at y $row is not lit"
done
# The spare area, left open, comes back open, and not as the city panel: the separator beside the
# open area's arrow stands at x 475, the other at x 455.
click_at 466 360
wait_for 3 grep -qx 'panneau_vide=1' "$PLAYER_FOLDER/settings.txt" || fail "the open spare area was not saved"
restart_open "the spare area"
sleep 0.6
screenshot "$E2E_WORK/restarted_spare.png"
separator=$(pixel_of "$E2E_WORK/restarted.png" 475 100)
[ "$(pixel_of "$E2E_WORK/restarted_spare.png" 475 350)" = "$separator" ] &&
    [ "$(pixel_of "$E2E_WORK/restarted_spare.png" 475 100)" != "$separator" ] ||
    fail "after the restart the spare area's separator is not at x 475 (the city panel is open?)"
stop_clock || fail "SIGTERM gave status $?"
[ ! -e "$PREFIX/share/gloamwatch/data" ] || fail "the clock wrote beside its pictures"

# --- the Debian package ---------------------------------------------------------------------------
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$E2E_WORK/deb" >"$E2E_WORK/cpack.log" 2>&1 ||
    fail "cpack -G DEB: $(cat "$E2E_WORK/cpack.log")"
DEB=$(ls "$E2E_WORK/deb"/gloamwatch_"$VERSION"_*.deb 2>/dev/null | head -n 1)
[ -n "$DEB" ] || fail "cpack made no gloamwatch_${VERSION}_*.deb: $(ls "$E2E_WORK/deb")"

[ "$(dpkg-deb -f "$DEB" Package)" = gloamwatch ] && [ "$(dpkg-deb -f "$DEB" Version)" = "$VERSION" ] ||
    fail "the package is $(dpkg-deb -f "$DEB" Package) $(dpkg-deb -f "$DEB" Version)"
depends=$(dpkg-deb -f "$DEB" Depends)
for library in libc6 libstdc++6 'libsdl1\.2' libsdl-image1.2 libsdl-ttf2.0-0 libsdl-mixer1.2 libxml2 'libcurl[0-9]'; do
    grep -q "\(^\|, \)$library[^,]*" <<<"$depends" || fail "Depends lacks $library: $depends"
done
dpkg-deb -c "$DEB" | awk '{print $6}' >"$E2E_WORK/contents"
for file in usr/bin/gloamwatch usr/libexec/gloamwatch/gloamwatch-feed usr/share/applications/gloamwatch.desktop usr/share/metainfo/gloamwatch.metainfo.xml \
    usr/share/doc/gloamwatch/copyright usr/share/doc/gloamwatch/changelog.gz usr/share/man/man1/gloamwatch.1.gz \
    usr/share/gloamwatch/img/fond_ecran.jpg usr/share/gloamwatch/polices/digital_7.ttf usr/share/gloamwatch/sons/click.wav \
    usr/share/icons/hicolor/16x16/apps/gloamwatch.png usr/share/icons/hicolor/256x256/apps/gloamwatch.png; do
    grep -qx "\./$file" "$E2E_WORK/contents" || fail "the package lacks /$file"
done
outside=$(grep -v -e '^\./usr/' -e '^\./$' "$E2E_WORK/contents" || true)
[ -z "$outside" ] || fail "the package has files outside /usr: $outside"
dpkg-deb -c "$DEB" | awk '$2 != "root/root" {found = 1} END {exit found}' || fail "the package has files not owned by root"

# Pedantic, and a warning fails too: hardening (bind-now, fortify), licence and maintainer included.
lintian --pedantic --fail-on error,warning,pedantic "$DEB" >"$E2E_WORK/lintian.log" 2>&1 ||
    fail "lintian: $(cat "$E2E_WORK/lintian.log")"
grep -Eq '^[EWP]: ' "$E2E_WORK/lintian.log" && fail "lintian has remarks: $(cat "$E2E_WORK/lintian.log")"
[ "$(dpkg-deb -f "$DEB" Maintainer)" = "Gloamwatch maintainers <maintainers@gloamwatch.github.io>" ] ||
    fail "the Maintainer is $(dpkg-deb -f "$DEB" Maintainer)"

# Unpacked, not installed: the binary finds its files beside itself and opens its window.
dpkg -x "$DEB" "$E2E_WORK/unpacked"
# The feed's helper needs libcurl and libxml2, the clock none of them: the package's dependencies
# name both programs' libraries (above).
ldd "$E2E_WORK/unpacked/usr/bin/gloamwatch" | grep -E 'libcurl|libxml2' && fail "the packaged clock links libcurl or libxml2"
helper_libraries=$(ldd "$E2E_WORK/unpacked/usr/libexec/gloamwatch/gloamwatch-feed")
grep -q libcurl <<<"$helper_libraries" || fail "the packaged helper lacks libcurl"

GW_BINARY="$E2E_WORK/unpacked/usr/bin/gloamwatch"
[ "$(as_player "$GW_BINARY" --version)" = "gloamwatch $VERSION" ] || fail "the unpacked binary is not $VERSION"
start_player_clock
wait_for_countdown 5 "the unpacked clock shows no countdown"
stop_clock || fail "SIGTERM gave status $?"
[ ! -s "$E2E_WORK/stderr.txt" ] || fail "the unpacked clock wrote to stderr"
echo "install, command line, no display and package: ok"
