#!/usr/bin/env bash
# Tries make targets the way a new user meets them: each on its own, in a fresh Debian 12 system
# that has nothing but make, g++, cmake and git (a debootstrap chroot), from a clone of the
# committed HEAD. No display there, so `make run` must build and then stop at the game's
# no-display line.
#
#   scripts/fresh-machine-check.sh [CHECK...]
#
# CHECK is a make target (run, package, test, bench, all, ...) run as root, or `user`: `make run`
# as an ordinary user without sudo, which must stop before building with the one apt-get line
# to run as root. Default: user run package test. Needs root, debootstrap and the network to
# Debian's archive. FRESH_BASE=DIR keeps the bare system in DIR between runs (it is made there
# when missing); FRESH_KEEP=1 keeps the work folder for a look afterwards.
set -euo pipefail

[ "$(id -u)" -eq 0 ] || { echo "fresh-machine-check: needs root (debootstrap, chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "fresh-machine-check: apt-get install debootstrap" >&2; exit 1; }

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
checks=("$@")
[ ${#checks[@]} -gt 0 ] || checks=(user run package test)

work=$(mktemp -d /var/tmp/pellmarsh-fresh.XXXXXX)
mounts=()
cleanup() {
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" 2>/dev/null || true; done
    [ "${FRESH_KEEP:-0}" = 1 ] && echo "kept $work" || rm -rf --one-file-system "$work"
}
trap cleanup EXIT

base=${FRESH_BASE:-$work/base}
if [ ! -x "$base/usr/bin/cmake" ]; then
    echo "== making a bare Debian 12 in $base"
    debootstrap --variant=minbase --include=make,g++,cmake,git bookworm "$base" >"$work/debootstrap.log" 2>&1 ||
        { tail -20 "$work/debootstrap.log" >&2; exit 1; }
fi

# A copy of the bare system with the repository cloned into /src, devices and /proc mounted;
# sets root (not a subshell, so that the mounts are remembered for the clean-up). The root is
# bound onto itself and /run is a tmpfs, as on a booted machine: `ip netns exec` and `unshare -m`
# change the propagation of /, which fails where / is no mount point, and `ip netns add` mounts
# over /run/netns, which then could not be removed with the work folder.
new_root() {
    root=$work/$1
    cp -a "$base" "$root"
    git clone -q "$repo" "$root/src"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    mount --bind "$root" "$root"
    mounts+=("$root")
    for fs in proc sys dev dev/pts; do
        mount --bind "/$fs" "$root/$fs"
        mounts+=("$root/$fs")
    done
    mount -t tmpfs -o mode=755 tmpfs "$root/run"
    mounts+=("$root/run")
}

in_root() {
    local root=$1
    shift
    chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root TERM=dumb LANG=C.UTF-8 "$@"
}

failures=0
report() { # NAME OK DETAIL
    if [ "$2" = ok ]; then echo "PASS $1: $3"; else echo "FAIL $1: $3"; failures=$((failures + 1)); fi
}

for check in "${checks[@]}"; do
    echo "== $check"
    new_root "$check"
    log=$work/$check.log
    case $check in
    user)
        in_root "$root" useradd -m player
        cp -a "$root/src" "$root/home/player/src"
        in_root "$root" chown -R player: /home/player/src
        status=0
        in_root "$root" su player -c 'cd ~/src && make run' >"$log" 2>&1 || status=$?
        if [ $status -ne 0 ] && grep -q '^ *apt-get install .*liballegro4-dev' "$log" &&
            [ ! -e "$root/home/player/src/build" ]; then
            report user ok "stopped before building, with: $(grep -m1 '^ *apt-get install' "$log")"
        else
            report user fail "status $status; log $(tail -5 "$log")"
        fi
        ;;
    run)
        status=0
        in_root "$root" bash -c 'cd /src && make run' >"$log" 2>&1 || status=$?
        if grep -q '^pellmarsh: cannot start the graphics library' "$log" && [ -x "$root/src/build/pellmarsh" ]; then
            report run ok "built, then the game stopped with its no-display line (make status $status)"
        else
            report run fail "status $status; $(tail -5 "$log")"
        fi
        ;;
    package)
        status=0
        in_root "$root" bash -c 'cd /src && make package' >"$log" 2>&1 || status=$?
        deb=$(cd "$root/src" && find . -name 'pellmarsh_*.deb' -not -path '*/_CPack_Packages/*' | head -n1)
        if [ $status -eq 0 ] && [ -n "$deb" ]; then
            report package ok "left ${deb#./}"
        else
            report package fail "status $status; $(tail -5 "$log")"
        fi
        ;;
    *)
        status=0
        in_root "$root" bash -c "cd /src && make $check" >"$log" 2>&1 || status=$?
        if [ $status -eq 0 ]; then
            report "$check" ok "$(grep -E 'tests passed|passed, [0-9]+ failed' "$log" | tail -n1)"
        else
            # What failed and what the failing tests said, not only the summary's tail.
            report "$check" fail "status $status; $(grep -E '\*\*\*Failed|Timeout|FAIL|: error' "$log" | head -40)
$(tail -15 "$log")"
        fi
        ;;
    esac
done
exit $((failures > 0))
