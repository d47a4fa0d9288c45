#!/usr/bin/env bash
# shellcheck disable=SC2015 # "A && B || e2e_fail": the failure is meant to follow either check
# Installs the game with DESTDIR under the prefix /usr, as the package lays it out, then starts
# the desktop entry's command from an unrelated folder on a private display: the title menu
# must show, with the program running from the data folder, and Escape must end it with 0.
#   install.sh BUILD_DIR SOURCE_DIR VERSION
set -u
source "$(dirname "$0")/../e2e/lib.sh"
build=${1:?usage: install.sh BUILD_DIR SOURCE_DIR VERSION}
source_dir=${2:?usage: install.sh BUILD_DIR SOURCE_DIR VERSION}
version=${3:?usage: install.sh BUILD_DIR SOURCE_DIR VERSION}

e2e_init
for tool in desktop-file-validate identify zcat; do
    command -v "$tool" >/dev/null || {
        e2e_log "SKIP: $tool is not installed (make test-deps installs it)"
        exit 77
    }
done

dest="$E2E_TMP/dest"
DESTDIR="$dest" cmake --install "$build" --prefix /usr >"$E2E_TMP/install.log" 2>&1 ||
    e2e_fail "cmake --install failed: $(tail -3 "$E2E_TMP/install.log")"
usr="$dest/usr"

# Where a Debian game keeps each part, and who may run it.
while read -r mode path; do
    [ -f "$usr/$path" ] || e2e_fail "nothing installed at /usr/$path"
    [ "$(stat -c %a "$usr/$path")" = "$mode" ] ||
        e2e_fail "/usr/$path has mode $(stat -c %a "$usr/$path"), not $mode"
done <<'EOF'
755 games/pellmarsh
755 lib/games/pellmarsh/pellmarsh
644 lib/games/pellmarsh/pellmarsh_video.so
644 share/applications/pellmarsh.desktop
644 share/metainfo/io.github.tovalune.pellmarsh.metainfo.xml
644 share/man/man6/pellmarsh.6.gz
644 share/doc/pellmarsh/copyright
644 share/doc/pellmarsh/changelog.gz
644 share/doc/pellmarsh/NEWS.gz
644 share/doc/pellmarsh/README.md.gz
755 games/pellmarsh-lobby
644 lib/systemd/system/pellmarsh-lobby.service
644 share/man/man6/pellmarsh-lobby.6.gz
644 share/doc/pellmarsh-lobby/copyright
EOF
[ -d "$usr/share/games/pellmarsh" ] || e2e_fail "no data folder /usr/share/games/pellmarsh"

# The sounds and music of the source tree, every file, when they have been generated.
for folder in wav xm; do
    [ -d "$source_dir/$folder" ] || continue
    diff -r "$source_dir/$folder" "$usr/share/games/pellmarsh/$folder" >"$E2E_TMP/data.diff" ||
        e2e_fail "installed $folder/ differs from the source tree: $(head -3 "$E2E_TMP/data.diff")"
done

# Icons for every size a desktop asks for, square PNGs with a transparent outer corner.
for size in 16 22 24 32 48 64 128 256; do
    icon="$usr/share/icons/hicolor/${size}x${size}/apps/pellmarsh.png"
    [ -f "$icon" ] || e2e_fail "no ${size}x${size} icon (the build makes them only where libpng is installed)"
    got=$(identify -format '%m %wx%h %[opaque]' "$icon" 2>&1) ||
        e2e_fail "${size}x${size} icon is not a readable image: $got"
    # ImageMagick spells the verdict "false" or "False" depending on its version.
    [ "${got,,}" = "png ${size}x${size} false" ] ||
        e2e_fail "${size}x${size} icon reads as '$got', not a PNG of that size with transparency"
done

# The manual page tells both players' keys.
zcat "$usr/share/man/man6/pellmarsh.6.gz" >"$E2E_TMP/pellmarsh.6" || e2e_fail "manual page is not gzip"
for keys in "Player 1" "Arrow keys" M Space "Player 2" "W A S D" U Y; do
    grep -qx -e ".SS $keys (.*)" -e ".B $keys" "$E2E_TMP/pellmarsh.6" ||
        e2e_fail "manual page does not give '$keys'"
done

desktop="$usr/share/applications/pellmarsh.desktop"
desktop-file-validate "$desktop" >"$E2E_TMP/validate.log" 2>&1 ||
    e2e_fail "desktop-file-validate: $(head -3 "$E2E_TMP/validate.log")"
# The main entry's command comes first; the actions follow it.
command=$(sed -n 's/^Exec=//p' "$desktop" | head -1)
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$usr/share/icons/hicolor/48x48/apps/$icon_name.png" ] ||
    e2e_fail "the desktop entry's icon '$icon_name' is not installed"
# A desktop finds the command on a PATH that holds /usr/games, as Debian's does.
launcher=$(PATH="$usr/games" command -v "$command") ||
    e2e_fail "the desktop entry's command '$command' is not in /usr/games"
# The entry's actions open a window, or a game against the computer: the launcher hands its
# options to the program.
grep -qx 'Exec=pellmarsh --window' "$desktop" || e2e_fail "the desktop entry has no 'Play in a window'"
grep -qx 'Exec=pellmarsh --computer' "$desktop" ||
    e2e_fail "the desktop entry has no 'Play against the computer'"
said=$("$launcher" --version) && [ "$said" = "pellmarsh $version" ] ||
    e2e_fail "the installed launcher's --version printed '$said', not the project's $version"

# The installed program finds its video module beside it, and its sounds in its data folder.
(unset DISPLAY; "$launcher" --replay "$source_dir/tests/data/replays/left_with_escape.replay" \
    "--export=$E2E_TMP/clip.webm" 2>"$E2E_TMP/export.log") ||
    e2e_fail "the installed game could not export a replay: $(cat "$E2E_TMP/export.log")"

elsewhere="$E2E_TMP/elsewhere"
mkdir -p "$elsewhere"
E2E_REPO_ROOT="$elsewhere"
e2e_start_xvfb
e2e_start_game "$launcher"

e2e_wait_for 20 e2e_on_menu 0 ||
    e2e_fail "no title menu with START highlighted after starting '$command' from the install"
# The launcher replaced itself with the installed program, started in the data folder.
[ "$(readlink "/proc/$E2E_GAME_PID/exe")" = "$usr/lib/games/pellmarsh/pellmarsh" ] ||
    e2e_fail "the running program is $(readlink "/proc/$E2E_GAME_PID/exe"), not the installed one"
[ "$(readlink "/proc/$E2E_GAME_PID/cwd")" = "$usr/share/games/pellmarsh" ] ||
    e2e_fail "the game runs in $(readlink "/proc/$E2E_GAME_PID/cwd"), not its data folder"

# A busy machine can starve the game long enough to miss a short press, so the key is held
# for half a second and pressed again while the game still runs.
status=124
for _ in 1 2 3; do
    e2e_hold Escape 0.5
    e2e_wait_exit 5
    status=$?
    [ "$status" -ne 124 ] && break
done
[ "$status" -eq 0 ] || e2e_fail "Escape on the title menu ended the installed game with $status"
