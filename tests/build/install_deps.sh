#!/usr/bin/env bash
# scripts/install-deps.sh against stand-ins for dpkg-query, id, sudo and apt-get: which packages it
# asks for, through whom, and what a user without sudo is told.
#   tests/build/install_deps.sh PATH/TO/install-deps.sh
set -uo pipefail
script=${1:?usage: install_deps.sh INSTALL_DEPS_SCRIPT}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0 passes=0

# A PATH of nothing but the stand-ins and grep, so that a real sudo on the machine cannot leak in.
stub() { printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$tmp/bin/$1"; chmod +x "$tmp/bin/$1"; }
mkdir "$tmp/bin"
ln -s "$(command -v grep)" "$tmp/bin/grep"
stub dpkg-query 'for p in $STUB_INSTALLED; do [ "$p" = "${!#}" ] && { echo "install ok installed"; exit 0; }; done; exit 1'
stub id 'echo "$STUB_UID"'
stub apt-get 'echo "apt-get $*" >>"$STUB_LOG"'
stub sudo 'echo "sudo" >>"$STUB_LOG"; "$@"'

base="pkg-config liballegro4-dev libaldmb1-dev libdumb1-dev libenet-dev libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev"
# name | uid | sudo? | installed | groups | expected status | expected in log (apt calls) | expected on stderr
cases=(
"all present, plain user|1000|no|$base|build|0|||"
"build missing, root|0|no|pkg-config|build|0|install -y -qq --no-install-recommends liballegro4-dev libaldmb1-dev libdumb1-dev libenet-dev libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev||"
"missing, user with sudo|1000|yes|$base|bench|0|sudo|"
"missing, user without sudo|1000|no|$base|package|1||apt-get install dpkg-dev file libpng-dev"
"test and bench share xvfb once|0|no|$base dpkg-dev file libpng-dev libgtest-dev libfftw3-dev libopenmpt-dev libxmp-dev xdotool imagemagick x11-utils sox libxtst-dev libx11-dev openbox python3-xlib desktop-file-utils lintian devscripts appstream clang libclang-rt-14-dev iproute2 util-linux nftables vde2 ffmpeg systemd|test bench|0|install -y -qq --no-install-recommends xvfb libbenchmark-dev||"
"unknown group|0|no|$base|tests|2||unknown group 'tests'"
)
for c in "${cases[@]}"; do
    IFS='|' read -r name uid has_sudo installed groups want_status want_log want_err <<<"$c"
    [ "$has_sudo" = yes ] || mv "$tmp/bin/sudo" "$tmp/sudo.off" 2>/dev/null
    : >"$tmp/log"
    # shellcheck disable=SC2086
    PATH=$tmp/bin STUB_UID=$uid STUB_INSTALLED=$installed STUB_LOG=$tmp/log \
        "$(command -v bash)" "$script" $groups >"$tmp/out" 2>"$tmp/err"
    status=$?
    [ -e "$tmp/sudo.off" ] && mv "$tmp/sudo.off" "$tmp/bin/sudo"
    ok=1
    [ "$status" = "$want_status" ] || ok=0
    # No expected apt call means none may be made: nothing missing, or nobody to make it.
    if [ -n "$want_log" ]; then grep -qF -- "$want_log" "$tmp/log" || ok=0
    elif [ -s "$tmp/log" ]; then ok=0
    fi
    [ -z "$want_err" ] || grep -qF -- "$want_err" "$tmp/err" || ok=0
    if [ $ok = 1 ]; then passes=$((passes + 1)); else
        failures=$((failures + 1))
        echo "FAIL $name: status $status (want $want_status)"
        sed 's/^/  apt: /' "$tmp/log"; sed 's/^/  err: /' "$tmp/err"
    fi
done
echo "$passes passed, $failures failed"
[ $failures -eq 0 ]
