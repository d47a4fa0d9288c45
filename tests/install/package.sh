#!/usr/bin/env bash
# The .debs that `make package` makes, the game's and the lobby's, built twice from copies of the
# same source in two folders of different depths with one SOURCE_DATE_EPOCH: each must come out
# the same bytes. Then what they declare, where their files go, the release they say they are,
# how their programs are hardened, and the verdicts of lintian and appstreamcli.
#   package.sh SOURCE_DIR
set -u
source_dir=${1:?usage: package.sh SOURCE_DIR}
source "$(dirname "$0")/lib.sh"
install_test_init git make dpkg-deb dpkg-buildflags lintian hardening-check readelf identify \
    appstreamcli python3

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
lobby_debs=()
for copy in "$tmp/a/pellmarsh" "$tmp/second/folder/pellmarsh"; do
    copy_source "$copy"
    # The first tree holds a package of an earlier version, which the README's install command,
    # pellmarsh_*_amd64.deb, would name beside the new one.
    if [ "$copy" = "$tmp/a/pellmarsh" ]; then
        mkdir "$copy/build-package" && : >"$copy/build-package/pellmarsh_1.0.0_amd64.deb"
    fi
    # A make of its own, not a part of the make that may have started the tests.
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$copy" package JOBS=2 >"$copy.log" 2>&1 ||
        fail "make package in $copy: $(tail -5 "$copy.log")"
    deb=$(ls "$copy"/build-package/pellmarsh_*.deb 2>/dev/null) || fail "make package made no pellmarsh_*.deb"
    [ "$(wc -l <<<"$deb")" -eq 1 ] || fail "make package left more than one package: ${deb//$'\n'/ }"
    debs+=("$deb")
    lobby_deb=$(ls "$copy"/build-package/pellmarsh-lobby_*.deb 2>/dev/null) ||
        fail "make package made no pellmarsh-lobby_*.deb"
    [ "$(wc -l <<<"$lobby_deb")" -eq 1 ] || fail "make package left more than one lobby package"
    lobby_debs+=("$lobby_deb")
done
same_bytes() {
    cmp -s "$1" "$2" && return
    local i=0 built
    for built in "$1" "$2"; do
        dpkg-deb -c "$built" >"$tmp/contents$i"
        rm -rf "$tmp/x$i" && mkdir "$tmp/x$i" && dpkg-deb -x "$built" "$tmp/x$i"
        i=$((i + 1))
    done
    fail "two builds of $(basename "$1") differ: $(diff "$tmp/contents0" "$tmp/contents1" | head -4)" \
        "$(diff -rq "$tmp/x0" "$tmp/x1" | head -4)"
}
same_bytes "${debs[0]}" "${debs[1]}"
same_bytes "${lobby_debs[0]}" "${lobby_debs[1]}"
deb=${debs[0]}
lobby_deb=${lobby_debs[0]}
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
    ./usr/lib/games/pellmarsh/pellmarsh_video.so \
    ./usr/share/applications/pellmarsh.desktop ./usr/share/man/man6/pellmarsh.6.gz \
    ./usr/share/doc/pellmarsh/copyright ./usr/share/doc/pellmarsh/changelog.gz \
    ./usr/share/doc/pellmarsh/NEWS.gz ./usr/share/doc/pellmarsh/README.md.gz; do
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

# The release: the version the package declares is the one its file name, the game, the top
# entries of the changelog, NEWS and the AppStream metadata, and the manual page all give.
version=$(field Version)
[ -n "$version" ] || fail "no Version"
[ "$(basename "$deb")" = "pellmarsh_${version}_$(field Architecture).deb" ] ||
    fail "the package $(basename "$deb") is not named for its version $version"
said=$("$usr/games/pellmarsh" --version 2>&1)
[ "$said" = "pellmarsh $version" ] || fail "the packaged game's --version says '$said', not $version"
doc=$usr/share/doc/pellmarsh
said=$(zcat "$doc/changelog.gz" | sed -n '1s/^pellmarsh (\([^)]*\)).*/\1/p')
[ "$said" = "$version" ] || fail "the changelog's top entry is for '$said', not $version"
said=$(zcat "$doc/NEWS.gz" | grep -m1 '^Pellmarsh [0-9]')
[[ "$said" == "Pellmarsh $version, "* ]] || fail "NEWS starts with '$said', not the news of $version"
said=$(zcat "$usr/share/man/man6/pellmarsh.6.gz" | sed -n '1s/^\.TH .* "Pellmarsh \([^"]*\)" .*/\1/p')
[ "$said" = "$version" ] || fail "the manual page is for Pellmarsh '$said', not $version"

# What software centres read. AppStream's own checks of the metadata, its file name, desktop
# entry and categories find nothing to say, even pedantic (screenshots are on the web, which the
# test must not need). The newest release is this one, and every screenshot is a picture of
# docs/ at this release's tag, at its true size, under the code host's name the id is built on.
appstreamcli validate-tree --no-net --pedantic "$tmp/root" >"$tmp/appstream.log" 2>&1
status=$?
issues=$(grep -E '^ *[EWIP]: ' "$tmp/appstream.log")
if [ "$status" -ne 0 ] || [ -n "$issues" ]; then
    fail "appstreamcli validate-tree: ${issues:-$(cat "$tmp/appstream.log")}"
fi
metainfo=$(ls "$usr"/share/metainfo/*.metainfo.xml 2>/dev/null) || fail "the package holds no AppStream metadata"
python3 - "$metainfo" >"$tmp/metainfo" <<'PY' || fail "cannot read $metainfo"
import sys, xml.etree.ElementTree as tree
component = tree.parse(sys.argv[1]).getroot()
print(component.findtext("id"), component.find("releases/release").get("version"))
for image in component.iter("image"):
    print(image.text.strip(), image.get("width"), image.get("height"))
PY
read -r id said <"$tmp/metainfo"
[ "$said" = "$version" ] || fail "the AppStream metadata's newest release is '$said', not $version"
IFS=. read -r _ _ owner repository <<<"$id"
at_tag=https://raw.githubusercontent.com/$owner/$repository/v$version/
pictures=0
while read -r url width height; do
    path=${url#"$at_tag"}
    if [ "$path" = "$url" ] || [[ "$path" != docs/* ]]; then
        fail "the screenshot $url is not a picture of docs/ under $at_tag"
    fi
    size=$(identify -format '%wx%h' "$source_dir/$path" 2>&1) || fail "the screenshot $path is not in the tree"
    [ "$size" = "${width}x$height" ] || fail "the screenshot $path is $size, the metadata says ${width}x$height"
    pictures=$((pictures + 1))
done < <(tail -n +2 "$tmp/metainfo")
[ "$pictures" -gt 0 ] || fail "the AppStream metadata shows no screenshot"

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
# The video module likewise, but for fortified functions: the only ones it calls are the
# memcpy of std::string's own inline code, whose sizes the compiler cannot know.
module=$usr/lib/games/pellmarsh/pellmarsh_video.so
hardening-check --nofortify "$module" >"$tmp/hardening.log" 2>&1 ||
    fail "hardening-check of the video module: $(grep -E ': no' "$tmp/hardening.log")"
if readelf -S "$module" | grep -q '\.comment'; then
    fail "the installed video module keeps its .comment section"
fi

# The lobby's package: the lobby alone, for a server with no display or sound (none of the game's
# libraries), its unit, its manual page, both of this release, and a program hardened as the
# game's.
lobby_field() {
    dpkg-deb -f "$lobby_deb" "$1"
}
[ "$(lobby_field Version)" = "$version" ] || fail "the lobby's package is version '$(lobby_field Version)', not $version"
[ "$(lobby_field Source)" = pellmarsh ] || fail "the lobby's package names the source '$(lobby_field Source)'"
depends=$(lobby_field Depends)
grep -Eq "(^|, )libenet7( |,|$)" <<<"$depends" || fail "the lobby's Depends does not name libenet7: $depends"
if grep -Eq "allegro|dumb|libx11" <<<"$depends"; then
    fail "the lobby's package depends on the game's libraries: $depends"
fi
dpkg-deb -c "$lobby_deb" | awk '{ print $6 }' >"$tmp/lobby_contents"
for path in ./usr/games/pellmarsh-lobby ./usr/lib/systemd/system/pellmarsh-lobby.service \
    ./usr/share/man/man6/pellmarsh-lobby.6.gz ./usr/share/doc/pellmarsh-lobby/copyright \
    ./usr/share/doc/pellmarsh-lobby/changelog.gz; do
    grep -qx "$path" "$tmp/lobby_contents" || fail "the lobby's package holds no $path"
done
if grep -q pellmarsh-lobby "$tmp/contents"; then
    fail "the game's package holds the lobby's files: $(grep -m1 pellmarsh-lobby "$tmp/contents")"
fi
dpkg-deb -x "$lobby_deb" "$tmp/lobby_root"
lobby=$tmp/lobby_root/usr/games/pellmarsh-lobby
said=$("$lobby" --version 2>&1)
[ "$said" = "pellmarsh-lobby $version" ] || fail "the packaged lobby's --version says '$said', not $version"
said=$(zcat "$tmp/lobby_root/usr/share/man/man6/pellmarsh-lobby.6.gz" | sed -n '1s/^\.TH .* "Pellmarsh \([^"]*\)" .*/\1/p')
[ "$said" = "$version" ] || fail "the lobby's manual page is for Pellmarsh '$said', not $version"
hardening-check "$lobby" >"$tmp/hardening.log" 2>&1 ||
    fail "hardening-check of the lobby: $(grep -E ': no' "$tmp/hardening.log")"
if readelf -S "$lobby" | grep -q '\.comment'; then
    fail "the installed lobby keeps its .comment section"
fi

# Nothing from lintian, even its pedantic notes, but what an override justifies.
lintian --pedantic -I "$deb" "$lobby_deb" >"$tmp/lintian.log" 2>&1
tags=$(grep -E '^[EWIPX]: ' "$tmp/lintian.log")
[ -z "$tags" ] || fail "lintian: $(head -5 <<<"$tags")"
exit 0
