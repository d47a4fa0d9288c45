#!/usr/bin/env bash
# A match played with keys in the real program, the computer on the other side so that the scores
# are worth comparing, is kept as last.replay; --replay of it shows the
# match again and ends on final scores drawn exactly as the live match's were, F running it at
# four times the speed and Escape leaving it; --check of it, with no display, says it comes out
# as recorded, and of a copy with one control changed that it does not; a file that is no replay
# is named before any window opens.
#   replay.sh GAME_BINARY
set -u
source "$(dirname "$0")/lib.sh"
game=${1:?usage: replay.sh GAME_BINARY}

e2e_init
e2e_start_xvfb
home="$E2E_TMP/home"
replay="$home/.local/state/pellmarsh/last.replay"

e2e_start_game "$game" "$home" --mute --computer=hard
e2e_wait_for 15 e2e_on_menu 0 || e2e_press_until 10 x e2e_on_menu 0 || e2e_fail "no title menu"
e2e_start_match
# A few moves, a blast and a drop.
for keys in "Right m" "Down Left" "space Left" "Up m" "Down Right"; do
    # shellcheck disable=SC2086 # two keys held together
    xdotool keydown ${keys% *} keydown ${keys#* } sleep 0.6 keyup ${keys#* } keyup ${keys% *} ||
        e2e_fail "xdotool"
done
E2E_POLL=1 e2e_wait_for 45 e2e_on_final_scores || e2e_fail "no final scores 45 s after Start"
e2e_keep_grab live
e2e_press_until 10 space e2e_on_menu 0 || e2e_fail "Space did not leave the final scores"
e2e_quit_from_menu
[ -s "$replay" ] || e2e_fail "no replay at $replay"

# No display at all: --check needs none.
out=$(cd "$E2E_REPO_ROOT" && env -u DISPLAY "$game" --replay="$replay" --check 2>"$E2E_TMP/check.err")
status=$?
[ $status -eq 0 ] && [[ $out =~ ^player\ 1:\ [0-9]+,\ player\ 2:\ [1-9][0-9]*,\ hash\ [0-9a-f]{16}:\ as\ recorded$ ]] ||
    e2e_fail "--check of the match just played: status $status, '$out' $(head -2 "$E2E_TMP/check.err")"
e2e_log "checked: $out"

# One control of player 1 changed in the middle of the match: right held at tick 600 where it was
# not, or not where it was.
changed="$E2E_TMP/changed.replay"
python3 - "$replay" "$changed" <<'PY' || e2e_fail "could not change the replay"
import sys
b = bytearray(open(sys.argv[1], 'rb').read())
controls = 8 + 2 + 1 + b[10] + 2 + 88 + 2
b[controls + 2 * 600] ^= 8
open(sys.argv[2], 'wb').write(b)
PY
out=$(cd "$E2E_REPO_ROOT" && env -u DISPLAY "$game" --replay="$changed" --check 2>&1)
status=$?
[ $status -eq 1 ] && [[ $out =~ hash\ [0-9a-f]{16}:\ recorded\ player ]] ||
    e2e_fail "--check of a changed replay: status $status, '$out'"

# Watched: the same match, F for four times the speed, ending on the same final scores.
e2e_start_game "$game" "$home" --mute --replay="$replay"
e2e_wait_for 15 e2e_on_match || e2e_fail "the replay shows no match"
started=$(e2e_now)
e2e_key f
E2E_POLL=0.5 e2e_wait_for 40 e2e_on_final_scores || e2e_fail "the replay did not reach its final scores"
took=$(e2e_elapsed "$started" "$E2E_WAIT_HIT")
e2e_log "the replay reached its final scores $took s after F"
awk -v t="$took" 'BEGIN { exit !(t < 20) }' || e2e_fail "F did not speed the replay up: $took s"
e2e_keep_grab replayed
# The block of score lines and the verdict, field rows 20 to 80, byte for byte.
rows=$((20 * 2 * 640 * 3))
cmp -s -i "$rows:$rows" -n $((60 * 2 * 640 * 3)) "$E2E_TMP/live.rgb" "$E2E_TMP/replayed.rgb" ||
    e2e_fail "the replay's final scores are not the live match's"
# Space closes the final scores, and with them the program; pressed again in case one is missed.
for _ in 1 2 3 4 5; do
    e2e_game_running || break
    e2e_key space
    sleep 1
done
e2e_wait_exit 10 || e2e_fail "the replay did not end after its final scores (status $E2E_EXIT_STATUS)"

# Escape leaves a replay at once, with no final scores.
e2e_start_game "$game" "$home" --mute --replay="$replay"
e2e_wait_for 15 e2e_on_match || e2e_fail "the replay shows no match"
for _ in 1 2 3 4 5; do
    e2e_game_running || break
    e2e_key Escape
    sleep 1
done
e2e_wait_exit 10 || e2e_fail "Escape did not end the replay (status $E2E_EXIT_STATUS)"

# A file that is no replay: one line, status 1, no window.
echo "not a replay" >"$E2E_TMP/foreign"
e2e_start_game "$game" "$home" --mute --replay="$E2E_TMP/foreign"
e2e_wait_exit 10
[ "$E2E_EXIT_STATUS" = 1 ] || e2e_fail "a foreign file: status $E2E_EXIT_STATUS"
[ "$(cat "$E2E_GAME_STDERR")" = "pellmarsh: $E2E_TMP/foreign: not a Pellmarsh replay" ] ||
    e2e_fail "a foreign file: '$(cat "$E2E_GAME_STDERR")'"
e2e_log "ok"
