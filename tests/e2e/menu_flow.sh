#!/usr/bin/env bash
# shellcheck disable=SC2015 # "A && B || e2e_fail": the failure is meant to follow either check
# The front end of the real program: the intro card, skipped by a key; the title menu with its
# seven entries and START highlighted; the instructions, whose Right turns to how to play and
# whose Space then comes back; Escape quits with 0.
#   menu_flow.sh GAME_BINARY GLYPHS
set -u
source "$(dirname "$0")/lib.sh"
game=${1:?usage: menu_flow.sh GAME_BINARY GLYPHS}
glyphs=${2:?usage: menu_flow.sh GAME_BINARY GLYPHS}

e2e_init
e2e_start_xvfb
# Left alone the card stays 121 ticks, 2.69 s, so the title menu on the display less than 2.6 s
# after the card came up proves that the key ended it. A loaded machine can make one run too
# slow to tell; then the program is started again, up to five times. A key that does nothing
# never passes. The key is one that the title menu ignores, so a late press chooses nothing.
skip_intro() {
    local launched card_after
    launched=$(e2e_now)
    e2e_start_game "$game"
    E2E_POLL=0 e2e_wait_for 15 e2e_on_intro ||
        e2e_fail "no intro card (grey 'tovalune presents') on the display"
    # The card came up after the game started and after the last grab that did not show it.
    card_after=$(awk -v a="$launched" -v b="$E2E_WAIT_MISS" 'BEGIN { print (a > b ? a : b) }')
    e2e_keep_grab intro
    E2E_POLL=0 e2e_press_until 10 x e2e_on_menu 0 ||
        e2e_fail "no title menu with START highlighted after the intro"
    shown=$(e2e_elapsed "$card_after" "$E2E_WAIT_HIT")
    e2e_log "title menu on the display at most $shown s after the intro card came up"
    awk -v t="$shown" 'BEGIN { exit !(t < 2.6) }'
}
for attempt in 1 2 3 4 5; do
    skip_intro && break
    [ "$attempt" -eq 5 ] &&
        e2e_fail "the menu came $shown s after the card: the key press did not end the intro"
    e2e_stop_game
done
# Instructions and Exit are plain white rows: a highlight's grey letters show nowhere else.
[ "$(e2e_count_colour "100 100 100" 0 68 319 239)" -eq 0 ] ||
    e2e_fail "more than START is highlighted on the title menu"

E2E_GRAB=$E2E_TMP/intro
read -r x0 y0 x1 y1 <<<"$(e2e_colour_extent "100 100 100" 0 0 319 239)"
# 17 glyphs of 8 pixels from x 4: the grey text fills at most x 4..139, rows 50..57.
[ "$x0" -ge 4 ] && [ "$x0" -le 5 ] && [ "$y0" -ge 50 ] && [ "$y0" -le 51 ] &&
    [ "$x1" -ge 130 ] && [ "$x1" -le 139 ] && [ "$y1" -le 57 ] ||
    e2e_fail "intro text spans $x0,$y0..$x1,$y1, not 'tovalune presents' at (4, 50)"

# Instructions and Exit are plain white rows: a highlight's grey letters show nowhere else.
[ "$(e2e_count_colour "100 100 100" 0 68 319 239)" -eq 0 ] ||
    e2e_fail "more than START is highlighted on the title menu"

# The seven entries, each on its row at x 100; START, highlighted, in capitals.
e2e_grab
row=0
for entry in START Computer Online Replays Options Instructions Exit; do
    y=$((60 + 12 * row))
    if [ "$row" -eq 0 ]; then
        [ "$(e2e_count_colour "100 100 100" 100 "$y" 139 $((y + 7)))" -gt 30 ] ||
            e2e_fail "no highlighted START at y $y"
    else
        e2e_shows_text_at "$glyphs" "$entry" 100 "$y" "$E2E_WHITE" ||
            e2e_fail "no '$entry' at (100, $y) on the title menu"
    fi
    row=$((row + 1))
done

e2e_open_instructions
e2e_press_until 10 Right e2e_on_how_to_play || e2e_fail "Right did not turn to how to play"
e2e_press_until 10 space e2e_on_menu 0 ||
    e2e_fail "Space on the how-to-play page did not return to the menu"

e2e_quit_from_menu
