#!/usr/bin/env bash
# The .deb that `make package` makes: what it declares, where its files go, and lintian's verdict.
#   package.sh BUILD_DIR
set -u
build=${1:?usage: package.sh BUILD_DIR}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/pellmarsh-package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

fail() {
    echo "package.sh: FAIL: $*" >&2
    exit 1
}

for tool in cpack dpkg-deb lintian; do
    command -v "$tool" >/dev/null || {
        echo "package.sh: SKIP: $tool is not installed (make test-deps installs it)" >&2
        exit 77
    }
done

# Into a folder of its own, so a package made by hand in the build folder is left alone.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp" >"$tmp/cpack.log" 2>&1 ||
    fail "cpack: $(tail -3 "$tmp/cpack.log")"
deb=$(ls "$tmp"/pellmarsh_*.deb 2>/dev/null) || fail "cpack made no pellmarsh_*.deb"

field() {
    dpkg-deb -f "$deb" "$1"
}
[ "$(field Package)" = pellmarsh ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)', not games"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
for lib in liballegro4.4 libaldmb1 libdumb1 libc6; do
    grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends does not name $lib: $depends"
done

# The layout of a Debian game under /usr.
dpkg-deb -c "$deb" | awk '{ print $6 }' >"$tmp/contents"
for path in ./usr/games/pellmarsh ./usr/lib/games/pellmarsh/pellmarsh \
    ./usr/share/applications/pellmarsh.desktop ./usr/share/man/man6/pellmarsh.6.gz \
    ./usr/share/icons/hicolor/256x256/apps/pellmarsh.png ./usr/share/doc/pellmarsh/copyright; do
    grep -qx "$path" "$tmp/contents" || fail "the package holds no $path"
done

# Errors only: lintian's warnings and notes are judged by people.
lintian --fail-on error "$deb" >"$tmp/lintian.log" 2>&1 ||
    fail "lintian: $(grep -E '^E:' "$tmp/lintian.log" | head -5)"
exit 0
