#!/usr/bin/env bash
# shellcheck disable=SC2015 # "A && B || e2e_fail": the failure is meant to follow either check
# Everything from the menus, on the real program: Options, Controls, Player 2, Up, then Z binds
# player 2's up to Z in the configuration file, kept with the comment written in it before;
# Computer, Hard plays a match in which player 2 moves with no key pressed; Replays lists that
# match first, and Watch on it shows it again.
#   menus.sh GAME_BINARY GLYPHS
set -u
source "$(dirname "$0")/lib.sh"
game=${1:?usage: menus.sh GAME_BINARY GLYPHS}
glyphs=${2:?usage: menus.sh GAME_BINARY GLYPHS}

titled() { e2e_on_screen_titled "$glyphs" "$1"; }
# The centre of goal P (0 or 1) of the layout file, truncated.
goal_centre() {
    awk -v p="$2" '$1 == "goal" && $2 == p { printf "%d %d\n", $3, $4 }' "$1"
}

e2e_init
e2e_start_xvfb
e2e_deal 1 >"$E2E_TMP/layout1"
home="$E2E_TMP/home"
config="$home/.config/pellmarsh/pellmarsh.cfg"
last="$home/.local/state/pellmarsh/last.replay"
mkdir -p "$(dirname "$config")"
printf '# written by hand, before the game\n[player2]\n# my left hand\nleft = A\n' >"$config"

e2e_start_game "$game" "$home" --mute
e2e_wait_for 15 e2e_on_menu 0 || e2e_press_until 10 x e2e_on_menu 0 || e2e_fail "no title menu"

# --- Options, Controls, Player 2, Up, then Z ---
e2e_move_highlight "$E2E_MENU_START" "$E2E_MENU_OPTIONS" Up
e2e_tap_until 10 space titled Options || e2e_fail "Space on OPTIONS did not open Options"
e2e_tap_until 10 space titled Controls || e2e_fail "Space on Controls did not open Controls"
e2e_press_until 10 Down e2e_on_list 1 || e2e_fail "Down did not reach Player 2"
e2e_tap_until 10 space titled "Player 2 controls" || e2e_fail "no Player 2 controls"
waiting() { e2e_shows_centred_text "$glyphs" "press a key for up; Esc cancels" 150 "$E2E_WHITE"; }
e2e_tap_until 10 space waiting || e2e_fail "Space on Up did not wait for a key"
bound() { e2e_shows_text_at "$glyphs" "UP     Z" 100 60 "100 100 100"; }
e2e_tap_until 10 z bound || e2e_fail "Z did not become player 2's up on the screen"
want='# written by hand, before the game
[player2]
# my left hand
left = A
up = Z'
[ "$(cat "$config")" = "$want" ] ||
    e2e_fail "the file says, after Z: $(cat "$config")"
e2e_press_until 10 Escape titled Controls || e2e_fail "Escape did not go back to Controls"
e2e_press_until 10 Escape titled Options || e2e_fail "Escape did not go back to Options"
e2e_press_until 10 Escape e2e_on_menu 0 || e2e_fail "Escape did not go back to the title menu"

# --- Computer, Hard: player 2 moves with no key pressed ---
e2e_move_highlight "$E2E_MENU_START" "$E2E_MENU_COMPUTER" Down
e2e_tap_until 10 space titled Computer || e2e_fail "Space on COMPUTER did not open Computer"
e2e_wait_for 5 e2e_on_list 1 || e2e_fail "Computer's highlight is not on Normal"
e2e_press_until 10 Down e2e_on_list 2 || e2e_fail "Down did not reach Hard"
e2e_tap_until 10 space e2e_on_match || e2e_fail "Hard did not start a match"
read -r hx hy <<<"$(goal_centre "$E2E_TMP/layout1" 1)"
p2_start="$((hx - 6)) $((hy - 6))"
moved() { local at; at=$(e2e_player_squares 2 | head -1); [ -n "$at" ] && [ "$at" != "$p2_start" ]; }
e2e_wait_for 10 moved || e2e_fail "player 2 stayed on its goal centre ($p2_start) with no key pressed"
e2e_keep_grab computer_match
e2e_press_until 10 Escape e2e_on_menu 0 || e2e_fail "Escape did not leave the match"
e2e_wait_for 10 test -s "$last" || e2e_fail "no last replay kept"

# --- Replays: the newest entry is that match ---
check=$(env -u DISPLAY "$game" --replay "$last" --check)
read -r s1 s2 <<<"$(sed -E 's/^player 1: ([0-9]+), player 2: ([0-9]+),.*/\1 \2/' <<<"$check")"
score="$s1:$s2"
while [ ${#score} -lt 5 ]; do score="$score "; done
line="$(date -d "@$(stat -c %Y "$last")" '+%Y-%m-%d %H:%M') $score P1 V HARD"
e2e_move_highlight "$E2E_MENU_START" "$E2E_MENU_REPLAYS" Down
newest() { titled Replays && e2e_shows_text_at "$glyphs" "$line" 8 60 "100 100 100"; }
e2e_tap_until 10 space newest || e2e_fail "Replays does not show '$line' first, highlighted"
e2e_tap_until 10 space titled Replay || e2e_fail "Space on the newest did not open its screen"
e2e_wait_for 5 e2e_on_list 0 || e2e_fail "the replay's screen does not start on Watch"
e2e_tap_until 10 space e2e_on_match || e2e_fail "Watch did not show the newest replay"
# The match of the first deal, its goals where they were dealt.
for p in 0 1; do
    colour=$E2E_GREEN
    [ "$p" = 1 ] && colour=$E2E_BLUE
    read -r cx cy <<<"$(goal_centre "$E2E_TMP/layout1" "$p")"
    [ "$(e2e_count_ring "$colour" "$cx" "$cy" 36.5 37.5)" -gt 150 ] ||
        e2e_fail "the replay shown is not the match played: no goal $((p + 1)) at ($cx, $cy)"
done
e2e_press_until 10 Escape titled Replays || e2e_fail "Escape did not go back to the list"
e2e_press_until 10 Escape e2e_on_menu 0 || e2e_fail "Escape did not go back to the title menu"
e2e_quit_from_menu
