#!/usr/bin/env bash
# The X server goes away under a running match: the game must end within 2 seconds with status 1
# and one line on stderr naming the display it lost, and leave nothing running. Once with the
# server killed outright (a crash) under the default loop, once with it shut down by SIGTERM
# (a session's end) under the waiting loop with sound.
#   lost_display.sh GAME
set -u
source "$(dirname "$0")/lib.sh"
game=${1:?usage: lost_display.sh GAME}
END_SECONDS=2

e2e_init
home=$E2E_TMP/home
# Sound through ALSA into nothing, so that the sound system runs and ALSA finds nothing missing.
e2e_sound_home "$home"

# Starts a server of its own, the game on it with OPTIONS in a match, then ends the server with
# SIGNAL and checks how the game ends.
lose_display() {
    local sig=$1 took rc lines expected
    shift
    e2e_start_xvfb
    E2E_NICE=0 e2e_start_game "$game" "$home" "$@"
    e2e_press_until 15 x e2e_on_menu 0 || e2e_fail "no title menu"
    e2e_start_match
    took=$("$(dirname "$0")/stop_watch.py" "$E2E_GAME_PID" "$END_SECONDS" signal "$sig" "$E2E_XVFB_PID") ||
        e2e_fail "X server ended by SIG$sig ($*): the game is ${took:-not watched}"
    wait "$E2E_XVFB_PID" 2>/dev/null
    E2E_XVFB_PID=""
    e2e_wait_exit 5
    rc=$?
    [ "$rc" -eq 1 ] || e2e_fail "X server ended by SIG$sig ($*): exit status $rc, not 1"
    lines=$(grep -v '^ALSA lib ' "$E2E_GAME_STDERR")
    expected="pellmarsh: lost the connection to the X display $DISPLAY"
    [ "$lines" = "$expected" ] ||
        e2e_fail "X server ended by SIG$sig ($*): stderr holds '$lines', not '$expected'"
    e2e_log "X server ended by SIG$sig ($*): the game ended in $took s"
}

lose_display KILL --mute
lose_display TERM --low-cpu
