#!/usr/bin/env bash
# The .deb that `make package` makes, built twice from copies of the same source in two folders
# of different depths with one SOURCE_DATE_EPOCH: the two must be the same bytes. Then what it
# declares, where its files go, how its program is hardened, and lintian's verdict.
#   package.sh SOURCE_DIR
set -u
source_dir=${1:?usage: package.sh SOURCE_DIR}
source "$(dirname "$0")/lib.sh"
install_test_init git make dpkg-deb dpkg-buildflags lintian hardening-check readelf identify

# The files of the source tree as a commit would hold them, uncommitted edits included, so the
# test judges the tree it runs in; the build trees are not among them.
copy_source() {
    mkdir -p "$1"
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
        (cd "$source_dir" && tar --null -T - -cf -) | tar -C "$1" -xf - ||
        fail "cannot copy the source tree to $1"
}
SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct) || fail "no commit in $source_dir"
export SOURCE_DATE_EPOCH
debs=()
for copy in "$tmp/a/pellmarsh" "$tmp/second/folder/pellmarsh"; do
    copy_source "$copy"
    # A make of its own, not a part of the make that may have started the tests.
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$copy" package JOBS=2 >"$copy.log" 2>&1 ||
        fail "make package in $copy: $(tail -5 "$copy.log")"
    deb=$(ls "$copy"/build-package/pellmarsh_*.deb 2>/dev/null) || fail "make package made no pellmarsh_*.deb"
    debs+=("$deb")
done
if ! cmp -s "${debs[0]}" "${debs[1]}"; then
    for i in 0 1; do
        dpkg-deb -c "${debs[$i]}" >"$tmp/contents$i"
        mkdir "$tmp/x$i" && dpkg-deb -x "${debs[$i]}" "$tmp/x$i"
    done
    fail "two builds of the same source differ: $(diff "$tmp/contents0" "$tmp/contents1" | head -4)" \
        "$(diff -rq "$tmp/x0" "$tmp/x1" | head -4)"
fi
deb=${debs[0]}
build=$tmp/a/pellmarsh/build-package

field() {
    dpkg-deb -f "$deb" "$1"
}
[ "$(field Package)" = pellmarsh ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)', not games"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
# Every library the program links, each named once.
depends=$(field Depends)
for lib in liballegro4.4 libaldmb1 libdumb1 libc6; do
    grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends does not name $lib: $depends"
done
twice=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends" | sort | uniq -d)
[ -z "$twice" ] || fail "Depends names $twice more than once: $depends"

# The layout of a Debian game under /usr.
dpkg-deb -c "$deb" | awk '{ print $6 }' >"$tmp/contents"
for path in ./usr/games/pellmarsh ./usr/lib/games/pellmarsh/pellmarsh \
    ./usr/share/applications/pellmarsh.desktop ./usr/share/man/man6/pellmarsh.6.gz \
    ./usr/share/doc/pellmarsh/copyright ./usr/share/doc/pellmarsh/changelog.gz \
    ./usr/share/doc/pellmarsh/README.md.gz; do
    grep -qx "$path" "$tmp/contents" || fail "the package holds no $path"
done
dpkg-deb -x "$deb" "$tmp/root"
usr=$tmp/root/usr

# Icons at every size, compressed: together well under 30 kB.
total=0
for size in 16 22 24 32 48 64 128 256; do
    icon="$usr/share/icons/hicolor/${size}x${size}/apps/pellmarsh.png"
    [ "$(identify -format '%m %wx%h' "$icon" 2>&1)" = "PNG ${size}x${size}" ] ||
        fail "the ${size}x${size} icon is not a PNG of that size"
    total=$((total + $(stat -c %s "$icon")))
done
[ "$total" -lt 30000 ] || fail "the icons take $total bytes, not under 30000"

# The README tells the controls and leaves out the screenshots, which the package lacks.
readme=$(zcat "$usr/share/doc/pellmarsh/README.md.gz") || fail "README.md.gz is not gzip"
grep -q '^## Controls$' <<<"$readme" || fail "the installed README has no Controls section"
if grep -q '\.png' <<<"$readme"; then
    fail "the installed README still shows screenshots: $(grep -m1 '\.png' <<<"$readme")"
fi

# Every protection hardening-check knows of; it cannot see stack-clash protection in the program
# (it says "unknown"), so that one, and -O2, are read from the compiler's record in the build.
program=$usr/lib/games/pellmarsh/pellmarsh
hardening-check "$program" >"$tmp/hardening.log" 2>&1 ||
    fail "hardening-check: $(grep -E ': no' "$tmp/hardening.log")"
readelf --debug-dump=info "$build/pellmarsh" 2>/dev/null | grep -m1 DW_AT_producer >"$tmp/producer"
for flag in -O2 -fstack-clash-protection -fstack-protector-strong; do
    grep -q -- " $flag\( \|$\)" "$tmp/producer" || fail "the program was not compiled with $flag: $(cat "$tmp/producer")"
done
if readelf -S "$program" | grep -q '\.comment'; then
    fail "the installed program keeps its .comment section"
fi

# Nothing from lintian, even its pedantic notes, but what an override justifies.
lintian --pedantic -I "$deb" >"$tmp/lintian.log" 2>&1
tags=$(grep -E '^[EWIPX]: ' "$tmp/lintian.log")
[ -z "$tags" ] || fail "lintian: $(head -5 <<<"$tags")"
exit 0
