#!/usr/bin/env bash
# Installs the Debian packages that a build needs (with "package", also what the Debian package
# needs; with "test", also the test suite), skipping those already present so that a second run
# costs nothing.
set -euo pipefail

packages=(pkg-config liballegro4-dev libaldmb1-dev libdumb1-dev)
# Building the Debian package wants dpkg-shlibdeps; its tests check the result with lintian. The
# desktop tests run the game under a window manager (openbox) and close it as one would (python3-xlib).
case "${1:-}" in
package) packages+=(dpkg-dev) ;;
test) packages+=(dpkg-dev libgtest-dev xvfb xdotool imagemagick x11-utils sox libxtst-dev libx11-dev
                 libbenchmark-dev desktop-file-utils lintian openbox python3-xlib) ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
