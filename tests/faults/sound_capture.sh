#!/usr/bin/env bash
# What the game really mixes, recorded through ALSA's file plugin over a null device. That
# device keeps no real time, so the recording is read by its size at the moments things happen
# on screen: silent up to a moment the intro was showing; music soon after the title menu
# appears; and with xm/ missing, silence on the menu until a cursor move plays its effect.
# Usage: sound_capture.sh GAME
set -u
GAME=$1
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_xvfb

HALF_SECOND=88200 # bytes of 16-bit stereo at 44100 Hz
AUDIBLE=64        # peak distance from silence that counts as sound

# Everything present: the intro is silent, the title menu's track is heard.
capture=$E2E_TMP/all.raw
e2e_sound_home "$E2E_TMP/home-all" "$capture"
make_workdir "$E2E_TMP/all" wav xm
start_game_in "$E2E_TMP/all" "$E2E_TMP/home-all"
# Waits for the intro with something already recorded: silence, if all is well.
expect_screen_sized intro 15 "$capture" 1
intro_end=$SIZE_BEFORE
expect_screen_sized menu 10 "$capture"
menu_start=$SIZE_AFTER
wait_capture_growth "$capture" $((4 * HALF_SECOND))
menu_end=$(size_of "$capture")
e2e_quit_from_menu
[ "$intro_end" -gt 0 ] || e2e_fail "nothing recorded before the intro; is the file plugin in use?"
peak=$(capture_peak "$capture" 0 "$intro_end")
[ "$peak" -eq 0 ] || e2e_fail "sound during the intro: peak $peak in bytes 0..$intro_end"
peak=$(capture_peak "$capture" "$menu_start" "$menu_end")
[ "$peak" -gt "$AUDIBLE" ] || e2e_fail "no music on the title menu: peak $peak in bytes $menu_start..$menu_end"
e2e_log "all present: intro silent to byte $intro_end; menu music peak $peak"

# No music: the menu is silent until Down plays the cursor's sound.
capture=$E2E_TMP/nomusic.raw
e2e_sound_home "$E2E_TMP/home-nomusic" "$capture"
make_workdir "$E2E_TMP/nomusic" wav
start_game_in "$E2E_TMP/nomusic" "$E2E_TMP/home-nomusic"
expect_screen_sized menu 15 "$capture"
menu_start=$SIZE_AFTER
wait_capture_growth "$capture" $((2 * HALF_SECOND))
before_move=$(size_of "$capture")
e2e_key Down
wait_capture_growth "$capture" $((2 * HALF_SECOND))
after_move=$(size_of "$capture")
e2e_quit_from_menu
peak=$(capture_peak "$capture" 0 "$before_move")
[ "$peak" -eq 0 ] || e2e_fail "sound on the menu with no music: peak $peak in bytes 0..$before_move"
peak=$(capture_peak "$capture" "$before_move" "$after_move")
[ "$peak" -gt "$AUDIBLE" ] || e2e_fail "no cursor sound: peak $peak in bytes $before_move..$after_move"
e2e_log "no music: silent to byte $before_move; cursor sound peak $peak"
