#!/usr/bin/env bash
# Pictures of every screen of the real program, taken under a private Xvfb:
#   screenshots.sh BUILD OUTDIR
# writes OUTDIR/intro.png, title.png, instructions.png, match.png (both players moved, a ball
# carried, a blast fired) and final-scores.png. BUILD is a CMake build folder of this project.
set -u
source "$(dirname "$0")/lib.sh"
build=${1:?usage: screenshots.sh BUILD OUTDIR}
outdir=${2:?usage: screenshots.sh BUILD OUTDIR}
game=$build/pellmarsh
mkdir -p "$outdir"

# Saves the last grab as OUTDIR/NAME.png.
shot() {
    e2e_save_grab "$outdir/$1.png" || e2e_fail "could not write $outdir/$1.png"
    e2e_log "wrote $outdir/$1.png"
}

# From a layout, prints "PLAYER DIRECTION TICKS" for the shortest straight walk from a player's
# start that picks up a ball (DIRECTION 0 up, 1 down, 2 left, 3 right), or nothing.
plan_pickup() {
    awk '
        $1 == "goal" { gx[$2] = $3; gy[$2] = $4 }
        $1 == "ball" { bx[$2] = $3; by[$2] = $4 }
        END {
            best = -1
            for (p = 0; p < 2; p++) for (d = 0; d < 4; d++) {
                x = gx[p]; y = gy[p]
                for (t = 0; ; t++) {
                    for (i = 0; i < 20; i++)
                        if ((bx[i] - x) ^ 2 + (by[i] - y) ^ 2 < 10) break
                    if (i < 20) {
                        if (best < 0 || t < best) { best = t; bp = p; bd = d }
                        break
                    }
                    if (d == 0 && y - 5 > 0) y -= 2
                    else if (d == 1 && y + 5 < 240) y += 2
                    else if (d == 2 && x - 5 > 0) x -= 2
                    else if (d == 3 && x + 5 < 320) x += 2
                    else break
                }
            }
            if (best >= 0) print bp, bd, best
        }' "$1"
}

e2e_init
e2e_start_xvfb
e2e_start_game "$game"

e2e_wait_for 15 e2e_on_intro || e2e_fail "no intro card"
shot intro
e2e_key x
e2e_wait_for 10 e2e_on_menu 0 || e2e_fail "no title menu"
shot title
e2e_open_instructions
shot instructions
e2e_key Escape
e2e_wait_for 5 e2e_on_menu 0 || e2e_fail "no title menu after the instructions"

# Walk a player straight over a ball so that it carries it; the first match whose layout allows
# that is the one pictured.
keys=("Up Down Left Right" "w s a d")
blast=(m u)
plan=""
for match in 1 2 3 4 5; do
    e2e_key space
    e2e_wait_for 5 e2e_on_match || e2e_fail "Start did not open match $match"
    e2e_deal "$match" >"$E2E_TMP/layout"
    plan=$(plan_pickup "$E2E_TMP/layout")
    [ -n "$plan" ] && break
    e2e_key Escape
    e2e_wait_for 5 e2e_on_menu 0 || e2e_fail "Escape did not leave match $match"
done
[ -n "$plan" ] || e2e_fail "none of the first five matches has a ball on a straight walk"
read -r player direction ticks <<<"$plan"
read -r -a own <<<"${keys[$player]}"
read -r -a other <<<"${keys[$((1 - player))]}"
# Past the ball by a few steps, so that the carried ring shows away from where it lay.
e2e_hold "${own[$direction]}" "$(awk -v t="$ticks" 'BEGIN { print (t + 15) / 45 }')"
e2e_keydown "${other[1]}"
e2e_keydown "${other[3]}"
sleep 0.4
e2e_keyup "${other[1]}"
e2e_keyup "${other[3]}"
e2e_key "${blast[$player]}"
# The blasted balls are on their way for two thirds of a second: catch them mid-flight.
sleep 0.2
e2e_grab
e2e_on_match || e2e_fail "the match is no longer on the display"
shot match

e2e_wait_for 40 e2e_on_final_scores || e2e_fail "no final scores after the match"
shot final-scores
e2e_key space
e2e_wait_for 5 e2e_on_menu 0 || e2e_fail "no title menu after the final scores"
e2e_key Escape
e2e_wait_exit 5 || e2e_fail "the game did not end cleanly: status $E2E_EXIT_STATUS"
