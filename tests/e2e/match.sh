#!/usr/bin/env bash
# shellcheck disable=SC2015 # "A && B || e2e_fail": the failure is meant to follow either check
# Matches of the real program: the first match's goals lie where the unseeded rand() deals them,
# the arrows move player 1, Escape leaves for the menu with no final scores; a second match left
# alone ends after 30 s on the final scores with the verdict that its dealt layout implies.
#   match.sh GAME_BINARY
set -u
source "$(dirname "$0")/lib.sh"
game=${1:?usage: match.sh GAME_BINARY}

# Prints the truncated centre "X Y" of goal P (0 or 1) in the layout file.
goal_centre() {
    awk -v p="$2" '$1 == "goal" && $2 == p { printf "%d %d\n", $3, $4 }' "$1"
}

# Fails unless a circle of radius 37 in COLOUR is drawn around goal P of the layout file.
check_goal() {
    local file=$1 p=$2 colour=$3 cx cy on_ring elsewhere
    read -r cx cy <<<"$(goal_centre "$file" "$p")"
    on_ring=$(e2e_count_ring "$colour" "$cx" "$cy" 36.5 37.5)
    # Everything in the goal's colour but its circle, the scoreboard line at the top left and the
    # player standing on the centre: until the first tick of a match has found it in its goal,
    # it is drawn in the goal's own colour.
    elsewhere=$(($(e2e_count_colour "$colour" 0 0 319 239) - on_ring -
        $(e2e_count_colour "$colour" 0 0 120 33) -
        $(e2e_count_colour "$colour" $((cx - 6)) $((cy - 6)) $((cx + 6)) $((cy + 6)))))
    # A whole outline has over 200 pixels; balls and the other circle may hide some.
    [ "$on_ring" -gt 150 ] && [ "$elsewhere" -eq 0 ] ||
        e2e_fail "goal $((p + 1)): $on_ring pixels on the circle of radius 37 around ($cx, $cy)," \
            "$elsewhere elsewhere in its colour"
}

e2e_init
e2e_start_xvfb
e2e_deal 1 >"$E2E_TMP/layout1"
e2e_deal 2 >"$E2E_TMP/layout2"
e2e_start_game "$game"

e2e_wait_for 15 e2e_on_intro || e2e_fail "no intro card"
# A key that the title menu ignores, in case the card ended by itself before the press.
e2e_press_until 10 x e2e_on_menu 0 || e2e_fail "no title menu after the intro"
e2e_start_match

check_goal "$E2E_TMP/layout1" 0 "$E2E_GREEN"
check_goal "$E2E_TMP/layout1" 1 "$E2E_BLUE"
# Both players start on their goal centres, in their own goals: a square reaching 6 pixels out.
read -r gx gy <<<"$(goal_centre "$E2E_TMP/layout1" 0)"
read -r hx hy <<<"$(goal_centre "$E2E_TMP/layout1" 1)"
p1_start="$((gx - 6)) $((gy - 6))"
p2_start="$((hx - 6)) $((hy - 6))"
[ "$(e2e_player_squares 1)" = "$p1_start" ] ||
    e2e_fail "player 1 is not at its goal centre: squares at '$(e2e_player_squares 1)'"
[ "$(e2e_player_squares 2)" = "$p2_start" ] ||
    e2e_fail "player 2 is not at its goal centre: squares at '$(e2e_player_squares 2)'"

# Right then Down, each tapped until player 1 has moved that way: 2 pixels a tick on each axis,
# away from the start, player 2 left in place.
# True when player 1 stands right of its start, in whole ticks, and below it if WAY is down
# (level with it if right).
moved() {
    local x y dx dy
    read -r x y <<<"$(e2e_player_squares 1)"
    [ -n "$x" ] || return 1
    dx=$((x - ${p1_start% *})) dy=$((y - ${p1_start#* }))
    [ "$dx" -gt 0 ] && [ $((dx % 2)) -eq 0 ] && [ $((dy % 2)) -eq 0 ] || return 1
    if [ "$1" = down ]; then [ "$dy" -gt 0 ]; else [ "$dy" -eq 0 ]; fi
}
e2e_tap_until 10 Right moved right && e2e_tap_until 10 Down moved down ||
    e2e_fail "player 1 did not move right and down from $p1_start:" \
        "'$(e2e_player_squares 1)'"
[ "$(e2e_player_squares 2)" = "$p2_start" ] || e2e_fail "player 2 moved with the arrows"

# Escape abandons the match: straight back to the menu, no final scores on the way. The menu
# ignores the Escape still held, since it was down when the menu opened.
menu_or_scores() { e2e_on_menu 0 || e2e_on_final_scores; }
e2e_press_until 10 Escape menu_or_scores || e2e_fail "Escape did not leave the match"
e2e_on_menu 0 || e2e_fail "Escape from a match showed the final scores"

# The second match of the run gets the second layout; nobody touches it. It lasts 1350 ticks,
# 30 s. Its start lies between the press of Space and the grab that showed it, its end between
# the last grab without the final scores and the first with them: those bounds, not a point
# that a loaded harness's slow grabs would push late, must admit 30 s.
pressed=$(e2e_now)
e2e_start_match "the second time"
match_seen=$E2E_WAIT_HIT
check_goal "$E2E_TMP/layout2" 0 "$E2E_GREEN"
check_goal "$E2E_TMP/layout2" 1 "$E2E_BLUE"

E2E_POLL=1 e2e_wait_for 45 e2e_on_final_scores || e2e_fail "no final scores 45 s after Start"
shortest=$(e2e_elapsed "$match_seen" "$E2E_WAIT_MISS")
longest=$(e2e_elapsed "$pressed" "$E2E_WAIT_HIT")
e2e_log "the match lasted between $shortest and $longest s (1350 ticks)"
awk -v a="$shortest" -v b="$longest" 'BEGIN { exit !(a <= 31 && b >= 29) }' ||
    e2e_fail "the match lasted between $shortest and $longest s, not 30"

# The verdict that the layout's scores call for, in the colour of the player it names.
read -r _ s1 s2 <<<"$(grep '^score' "$E2E_TMP/layout2")"
case $(awk '$1 == "verdict" { print $2 }' "$E2E_TMP/layout2") in
p1) e2e_expect_verdict "player 1 wins" "$E2E_GREEN" "scores $s1:$s2" ;;
p2) e2e_expect_verdict "player 2 wins" "$E2E_BLUE" "scores $s1:$s2" ;;
*) e2e_expect_verdict "a joyous draw occurred" "$E2E_WHITE" "scores $s1:$s2" ;;
esac

e2e_press_until 10 space e2e_on_menu 0 || e2e_fail "Space on the final scores did not return to the menu"
e2e_quit_from_menu
