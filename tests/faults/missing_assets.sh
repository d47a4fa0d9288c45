#!/usr/bin/env bash
# The game without its sound folders: with neither wav/ nor xm/ every screen still comes and goes,
# a whole match runs to time-up, nothing is heard, and Escape on the title menu ends it with
# status 0; with only one of the two missing, a match and the way back still work.
# Usage: missing_assets.sh GAME
set -u
GAME=$1
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_xvfb

# Neither folder, and a sound device that records what it is given: it must stay silent.
capture=$E2E_TMP/none.raw
e2e_sound_home "$E2E_TMP/home-none" "$capture"
make_workdir "$E2E_TMP/none"
start_game_in "$E2E_TMP/none" "$E2E_TMP/home-none"
expect_screen intro 15
expect_screen menu 10
e2e_open_instructions
e2e_press_until 10 space e2e_on_menu 0 || e2e_fail "Space did not close the instructions"
e2e_start_match
expect_screen final_scores 40
e2e_press_until 10 space e2e_on_menu 0 || e2e_fail "Space did not leave the final scores"
e2e_quit_from_menu
[ "$(size_of "$capture")" -gt 0 ] || e2e_fail "the sound device received nothing; it was not in use"
peak=$(capture_peak "$capture" 0 "$(size_of "$capture")")
[ "$peak" -eq 0 ] || e2e_fail "sound with no asset folders (peak $peak of 32768)"

for present in wav xm; do
    make_workdir "$E2E_TMP/only-$present" "$present"
    start_game_in "$E2E_TMP/only-$present"
    expect_screen menu 15
    menu_match_and_back
    e2e_quit_from_menu
done
e2e_log "ok"
