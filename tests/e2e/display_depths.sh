#!/usr/bin/env bash
# The game asks for 32 bits per pixel and the library converts to what the X server has. On
# servers at 8 and 16 bits the screen itself (Xvfb's frame buffer, read through the colour map
# the server has installed) shows the title and the highlighted Start in white: full screen, and
# in the window F11 switches to and full screen again, each a new display with colours made anew.
# The desktop is 800x600, so that the window's picture lies elsewhere than full screen's. At 8 bits a grab
# of the root window reads the pixels through the default colour map and shows them black, so
# only the frame buffer is judged here. The window's icon is the game's drawing in the pixels each
# server gives its colours, full screen and after F11 twice.
#   display_depths.sh GAME_BINARY ICON_XPM
set -u
source "$(dirname "$0")/lib.sh"
game=${1:?usage: display_depths.sh GAME_BINARY ICON_XPM}
icon=${2:?usage: display_depths.sh GAME_BINARY ICON_XPM}
e2e_init

# The title "Pellmarsh" and the box behind START, both white; grey need not be exact at 8 or 16 bits.
menu_in_white() {
    [ "$(e2e_count_colour "255 255 255" 124 20 195 27)" -gt 40 ] &&
        [ "$(e2e_count_colour "255 255 255" 100 60 139 67)" -gt 150 ]
}

for depth in 8 16; do
    export E2E_FBDIR=$E2E_TMP/fb$depth
    mkdir -p "$E2E_FBDIR"
    E2E_DEPTH=$depth E2E_SCREEN=800x600 e2e_start_xvfb
    e2e_start_game "$game" "" --mute
    # Full screen at 2x in the middle; with no window manager the window lies at the top left.
    E2E_PICTURE=640x480+80+60
    e2e_wait_for 20 menu_in_white || e2e_fail "at $depth bits: no white title and Start full screen"
    e2e_find_window 10
    e2e_expect_own_icon "$icon" "at $depth bits, full screen"
    for picture in 640x480+0+0 640x480+80+60; do
        e2e_key F11
        E2E_PICTURE=$picture
        e2e_wait_for 10 menu_in_white ||
            e2e_fail "at $depth bits: after F11 no white title and Start at $picture on the screen"
    done
    E2E_PICTURE=""
    e2e_expect_own_icon "$icon" "at $depth bits, after F11 twice"
    e2e_quit_from_menu
    kill "$E2E_XVFB_PID" && wait "$E2E_XVFB_PID" 2>/dev/null
    E2E_XVFB_PID=""
    e2e_log "at $depth bits: the title menu shows in white"
done
