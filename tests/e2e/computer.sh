#!/usr/bin/env bash
# shellcheck disable=SC2015 # "A && B || e2e_fail": the failure is meant to follow either check
# A match against the computer on the real program: with --computer=hard and player 1 never
# touching a key, the scoreboard's blue line names the computer, and 30 s later the final scores
# end with the computer's win, in its colour.
#   computer.sh GAME_BINARY
set -u
source "$(dirname "$0")/lib.sh"
game=${1:?usage: computer.sh GAME_BINARY}

e2e_init
e2e_start_xvfb
e2e_start_game "$game" "" --computer=hard --mute

e2e_wait_for 15 e2e_on_intro || e2e_fail "no intro card"
# A key that the title menu ignores, in case the card ended by itself before the press.
e2e_press_until 10 x e2e_on_menu 0 || e2e_fail "no title menu after the intro"
started=$(e2e_now)
e2e_start_match

# "cpu: N (3/3)" at (5, 25) is twelve glyphs, one more than "p2: N (3/3)" would be, while N has
# one digit, as it has in the first seconds.
read -r x0 _ x1 _ <<<"$(e2e_colour_extent "$E2E_BLUE" 0 25 110 32)"
[ -n "${x0:-}" ] && [ "$x0" -ge 5 ] && [ "$x0" -le 6 ] && [ "$x1" -ge $((5 + 11 * 8)) ] &&
    [ "$x1" -le $((5 + 12 * 8 - 1)) ] ||
    e2e_fail "the scoreboard's blue line spans x ${x0:-none}..${x1:-none}, not that of 'cpu: N (3/3)'"

E2E_POLL=1 e2e_wait_for 45 e2e_on_final_scores || e2e_fail "no final scores 45 s after Start"
e2e_log "final scores $(e2e_elapsed "$started" "$E2E_WAIT_HIT") s after Start"

# The computer's win, in its blue.
e2e_expect_verdict "the computer wins" "$E2E_BLUE"

# Leaving the final scores is match.sh's to test; the clean-up ends the game.
