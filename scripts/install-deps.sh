#!/usr/bin/env bash
# Installs the Debian packages that a make target needs, skipping those already present so that
# a second run costs nothing and needs no root.
#   scripts/install-deps.sh [build|test|bench|package]...   (default: build)
# Run by root it installs them; by a user with sudo, through sudo; by a user without sudo it
# prints the one apt-get line to run as root and fails, since nothing can be built without them.
set -euo pipefail

# The game itself: Allegro and DUMB, ENet for online play, and FFmpeg's libraries for the video
# module that --export loads, found through pkg-config.
packages=(pkg-config liballegro4-dev libaldmb1-dev libdumb1-dev libenet-dev libavformat-dev
          libavcodec-dev libavutil-dev libswscale-dev libswresample-dev)
# The Debian package wants dpkg-buildflags and dpkg-shlibdeps (dpkg-dev), file (which CPack runs
# to find the programs to give to dpkg-shlibdeps) and libpng for its icons.
package_packages=(dpkg-dev file libpng-dev)
for group in "${@:-build}"; do
    case $group in
    build) ;;
    # In-process tests; the real program on a private X display, driven and judged from grabs;
    # captured sound measured against an offline copy of the mix (FFTW); the modules loaded by two
    # other tracker players; the game under a window manager (openbox), closed as one would
    # (python3-xlib); the desktop entry; the package built as above and judged with lintian,
    # hardening-check (devscripts) and AppStream's validator (appstream); the fuzz targets, built
    # with clang and its libFuzzer; the local network's search in network namespaces of the
    # test's own (ip from iproute2, unshare and nsenter from util-linux), and home routers there
    # (nftables) with a slow line to one of them (vde2); the exported videos read back by ffprobe (ffmpeg); the lobby's unit rated by
    # systemd-analyze (systemd).
    test) packages+=("${package_packages[@]}" libgtest-dev libfftw3-dev libopenmpt-dev libxmp-dev
                     xvfb xdotool imagemagick x11-utils sox libxtst-dev libx11-dev openbox
                     python3-xlib desktop-file-utils lintian devscripts appstream clang
                     libclang-rt-14-dev iproute2 util-linux nftables vde2 ffmpeg systemd) ;;
    # The benchmarks drive the real game with the end-to-end harness (xdotool, ImageMagick), full
    # screen under a window manager (openbox, found with xprop).
    bench) packages+=(libbenchmark-dev xvfb xdotool imagemagick openbox x11-utils) ;;
    package) packages+=("${package_packages[@]}") ;;
    *) echo "install-deps: unknown group '$group' (build, test, bench, package)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    case " ${missing[*]} " in *" $p "*) continue ;; esac
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them as root, then run make again:" >&2
        echo "  apt-get install ${missing[*]}" >&2
        exit 1
    fi
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
