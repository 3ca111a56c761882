#!/usr/bin/env bash
# Installs the Debian packages the clock needs, only those that are missing.
#   tools/install-deps.sh        what building and running the clock needs
#   tools/install-deps.sh test   and what the test suite needs as well
#   tools/install-deps.sh package   and what building and checking the Debian package needs
#   tools/install-deps.sh MODE PACKAGE...   and these packages too (benchmark, fuzzers)
set -euo pipefail

packages=(g++ cmake pkg-config make
          libsdl1.2-compat-dev libsdl-image1.2-dev libsdl-ttf2.0-dev libsdl-mixer1.2-dev
          libx11-dev libxext-dev libxml2-dev libcurl4-openssl-dev libglib2.0-dev ca-certificates tzdata)
if [ "${1:-}" = "test" ]; then
    packages+=(libgtest-dev libpng-dev xvfb xdotool x11-utils imagemagick faketime python3 openssl clang
              dbus python3-dbus python3-gi)
elif [ "${1:-}" = "package" ]; then
    packages+=(dpkg-dev file desktop-file-utils appstream lintian)
fi
[ $# -gt 0 ] && shift
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installation de : ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
