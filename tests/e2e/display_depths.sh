#!/usr/bin/env bash
# The game asks for 32 bits per pixel and the library converts to what the X server has. On
# servers at 8 and 16 bits the screen itself (Xvfb's frame buffer, read through the colour map
# the server has installed) shows the title and the highlighted Start in white. At 8 bits a grab
# of the root window reads the pixels through the default colour map and shows them black, so
# only the frame buffer is judged here.
#   display_depths.sh GAME_BINARY
set -u
source "$(dirname "$0")/lib.sh"
game=${1:?usage: display_depths.sh GAME_BINARY}
e2e_init

# The title "Pellmarsh" and the box behind START, both white; grey need not be exact at 8 or 16 bits.
menu_in_white() {
    [ "$(e2e_count_colour "255 255 255" 124 20 195 27)" -gt 40 ] &&
        [ "$(e2e_count_colour "255 255 255" 100 60 139 67)" -gt 150 ]
}

for depth in 8 16; do
    export E2E_FBDIR=$E2E_TMP/fb$depth
    mkdir -p "$E2E_FBDIR"
    E2E_DEPTH=$depth e2e_start_xvfb
    e2e_start_game "$game" "" --mute
    e2e_wait_for 20 menu_in_white || e2e_fail "at $depth bits: no white title and Start on the screen"
    e2e_quit_from_menu
    kill "$E2E_XVFB_PID" && wait "$E2E_XVFB_PID" 2>/dev/null
    E2E_XVFB_PID=""
    e2e_log "at $depth bits: the title menu shows in white"
done
