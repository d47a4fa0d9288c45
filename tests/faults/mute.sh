#!/usr/bin/env bash
# --mute starts no sound system at all: with ALSA's default device recording to a file, the file
# stays empty through the title menu's music and a cursor sound; with no sound device, standard
# error holds no ALSA complaint. Unmuted, both would show (sound_capture.sh pins the first).
# Usage: mute.sh GAME
set -u
GAME=$1
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_xvfb

# A recording device: nothing may reach it, not even the silence a started mixer writes.
capture=$E2E_TMP/muted.raw
e2e_sound_home "$E2E_TMP/home-capture" "$capture"
make_workdir "$E2E_TMP/work" wav xm
E2E_REPO_ROOT=$E2E_TMP/work e2e_start_game "$GAME" "$E2E_TMP/home-capture" --mute
expect_screen menu 20
e2e_key Down
e2e_wait_for 5 e2e_on_menu 1 || e2e_fail "the cursor did not move"
sleep 1 # the mixer, were it running, fills the file at 176 kB a second
e2e_quit_from_menu
[ "$(size_of "$capture")" -eq 0 ] || e2e_fail "muted, yet $(size_of "$capture") bytes were recorded"
[ ! -s "$E2E_GAME_STDERR" ] || e2e_fail "muted, yet stderr: $(head -3 "$E2E_GAME_STDERR")"

# No sound device at all (a HOME without .asoundrc on a machine without a card).
E2E_REPO_ROOT=$E2E_TMP/work e2e_start_game "$GAME" "" --mute
expect_screen menu 20
e2e_quit_from_menu
! grep -q ALSA "$E2E_GAME_STDERR" || e2e_fail "muted, yet ALSA complained: $(head -3 "$E2E_GAME_STDERR")"
e2e_log "muted: nothing recorded, nothing on stderr"
