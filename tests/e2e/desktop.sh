#!/usr/bin/env bash
# The game as a desktop program, under a real window manager (openbox): --window gives a managed
# 640x480 window titled "Pellmarsh" of class pellmarsh; --scale=3 a 960x720 one in which every
# field pixel is a 3x3 block; the window manager's close request ends the game with status 0
# within a second, from the title menu and from a match. The window's icon is the game's own, the
# XPM the build generated, and still is after F11 has taken it to full screen and back.
#   desktop.sh GAME_BINARY ICON_XPM
set -u
source "$(dirname "$0")/lib.sh"
game=${1:?usage: desktop.sh GAME_BINARY ICON_XPM}
icon=${2:?usage: desktop.sh GAME_BINARY ICON_XPM}
CLOSE_SECONDS=1

# Starts the game with OPTIONS (muted: sound has no part here) and waits for its title menu. At
# the priority a player gives it, since its end is timed: niced beside a busy suite, the 5 to 15 ms
# of processor time that its shutdown needs were measured to spread over more than a second.
start_windowed() {
    E2E_NICE=0 e2e_start_game "$game" "" --mute "$@"
    e2e_find_window 20
    timeout 5 xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null
    e2e_wait_for 20 e2e_on_menu || e2e_fail "no title menu in the window of $*"
}

# Presses F11 and waits up to 10 s for the window to be W by H.
switch_to_size() {
    local w=$1 h=$2 deadline
    e2e_key F11
    deadline=$(e2e_deadline 10)
    until [ "$(e2e_window_size "$E2E_WINDOW")" = "$w $h" ]; do
        [ "$(e2e_clock)" -ge "$deadline" ] &&
            e2e_fail "F11 gave a window of $(e2e_window_size "$E2E_WINDOW"), not $w x $h"
        sleep 0.1
    done
}

# Sends the close request; the game must end with status 0, quietly, within CLOSE_SECONDS.
close_and_expect_exit() {
    local where=$1 took rc
    took=$("$(dirname "$0")/stop_watch.py" "$E2E_GAME_PID" "$CLOSE_SECONDS" close "$E2E_WINDOW") ||
        e2e_fail "close request on the $where: game ${took:-not watched}"
    e2e_wait_exit 5
    rc=$?
    [ "$rc" -eq 0 ] || e2e_fail "close request on the $where: exit status $rc"
    ! grep -q "Shutting down Allegro" "$E2E_GAME_STDERR" ||
        e2e_fail "close request on the $where: $(cat "$E2E_GAME_STDERR")"
    e2e_log "closed on the $where: gone $took s after the request"
}

e2e_init
E2E_SCREEN=1024x768 e2e_start_xvfb
e2e_start_wm

# A window of the game's own, managed, of the full-screen size; closed from the title menu.
start_windowed --window
[ "$(e2e_window_size "$E2E_WINDOW")" = "640 480" ] ||
    e2e_fail "--window: window of $(e2e_window_size "$E2E_WINDOW"), expected 640 480"
props=$(xprop -id "$E2E_WINDOW" WM_NAME WM_CLASS)
grep -qx 'WM_NAME(STRING) = "Pellmarsh"' <<<"$props" || e2e_fail "--window: $props"
grep -qx 'WM_CLASS(STRING) = "pellmarsh", "Pellmarsh"' <<<"$props" || e2e_fail "--window: $props"
e2e_expect_own_icon "$icon" "--window"
hex=$(printf '0x%x' "$E2E_WINDOW")
xprop -root _NET_CLIENT_LIST | grep -Eq "[#,] $hex(,|$)" ||
    e2e_fail "--window: openbox does not manage $hex: $(xprop -root _NET_CLIENT_LIST)"
# Every mode the library sets writes the window's hints afresh, the icon left out.
switch_to_size 1024 768
switch_to_size 640 480
e2e_expect_own_icon "$icon" "--window, after F11 twice"
close_and_expect_exit "title menu"

# Three times the field, each of its pixels a 3x3 block; closed from a match.
start_windowed --scale=3
[ "$(e2e_window_size "$E2E_WINDOW")" = "960 720" ] ||
    e2e_fail "--scale=3: window of $(e2e_window_size "$E2E_WINDOW"), expected 960 720"
# The menu at rest draws the same frame every pass, so one grab is one whole frame.
raw=$E2E_TMP/scale3.rgb
import -window "$E2E_WINDOW" -depth 8 "rgb:$raw" || e2e_fail "could not grab the window"
convert -size 960x720 -depth 8 "rgb:$raw" -sample 320x240 -sample 960x720! "rgb:$E2E_TMP/blocks.rgb"
cmp -s "$raw" "$E2E_TMP/blocks.rgb" ||
    e2e_fail "--scale=3: the window is not the field with every pixel tripled" \
        "($(cmp -l "$raw" "$E2E_TMP/blocks.rgb" | wc -l) bytes differ)"
e2e_start_match --scale=3
close_and_expect_exit "match"
