#!/usr/bin/env bash
# Pause in the real program, in a window under a window manager: P in a match freezes the clock
# on screen (it shows the same second for 3 s and more) and a second P lets it run on; another
# window taking the focus pauses the match, and it stays paused when the focus comes back, until
# Space.
#   pause.sh GAME_BINARY
set -u
source "$(dirname "$0")/lib.sh"
game=${1:?usage: pause.sh GAME_BINARY}

e2e_init
# Room for the framed window beside another.
E2E_SCREEN=1024x768 e2e_start_xvfb
e2e_start_wm
e2e_start_game "$game" "" --window --mute
e2e_find_window 20
timeout 5 xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null
e2e_wait_for 15 e2e_on_menu 0 || e2e_press_until 10 x e2e_on_menu 0 || e2e_fail "no title menu"
e2e_start_match

e2e_press_until 10 p e2e_on_pause || e2e_fail "P did not pause the match"
e2e_grab
frozen=$(e2e_clock_face)
sleep 3.5
e2e_grab
[ "$(e2e_clock_face)" = "$frozen" ] || e2e_fail "the clock ran on while paused"
e2e_on_pause || e2e_fail "the pause did not last"
e2e_press_until 10 p e2e_off_pause || e2e_fail "a second P did not let the match go on"
clock_moved() { [ "$(e2e_clock_face)" != "$frozen" ]; }
e2e_wait_for 3 clock_moved || e2e_fail "the clock did not run on after the pause"

# Another window takes the focus: the match pauses by itself.
xmessage -name other "another window" &
other_pid=$!
# On top of lib.sh's clean-up, not in its place: it stops Xvfb and openbox and keeps the evidence
# of a failure, and it must see the script's own status, not the kill's.
trap 'status=$?; kill $other_pid 2>/dev/null; (exit $status); e2e_cleanup' EXIT
other=""
for _ in $(seq 50); do
    other=$(xdotool search --onlyvisible --name '^other$' 2>/dev/null | head -1)
    [ -n "$other" ] && break
    sleep 0.1
done
[ -n "$other" ] || e2e_fail "the other window did not show"
xdotool windowactivate --sync "$other" 2>/dev/null || xdotool windowfocus "$other"
e2e_wait_for 5 e2e_on_pause || e2e_fail "losing the focus did not pause the match"
kill $other_pid 2>/dev/null
xdotool windowactivate --sync "$E2E_WINDOW" 2>/dev/null || xdotool windowfocus "$E2E_WINDOW"
sleep 1
e2e_grab
e2e_on_pause || e2e_fail "the match went on by itself when the focus came back"
e2e_press_until 10 space e2e_off_pause || e2e_fail "Space did not let the match go on"
e2e_press_until 10 Escape e2e_on_menu 0 || e2e_fail "Escape did not leave the match"
e2e_quit_from_menu
e2e_log "ok"
