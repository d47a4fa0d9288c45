#!/usr/bin/env bash
# shellcheck disable=SC2015 # "A && B || e2e_fail": the failure is meant to follow either check
# Online play between two copies of the real program on one machine, each on an X display of its
# own, the joiner reaching the host through a relay on loopback that holds every datagram back
# 40 ms each way and loses 5 % of them. The host's menu says a player joined, the joiner's whom
# it joined; START on the host starts the match on both; player 1 plays with keys, the computer
# plays player 2 on the joiner, and a flood of garbage datagrams at the host's port changes
# nothing: both screens end on the same final scores and both machines keep the very same
# replay, which replays offline as recorded. START on the joiner starts the rematch on both; P on
# the host pauses both and Space on the joiner lets both go on; a joiner that stands still for a
# while has the host say it waits for player 2; the joiner killed in the middle of the match
# brings the host back to its menu within 6 s, saying the connection was lost. A game of
# another version is refused, and both sides name both versions. A joiner that leaves from its
# menu ends with status 0 and the host says so, as it does of one stopped in a match; a joiner
# whose host dies ends with status 1, saying the connection was lost.
#   online.sh GAME_BINARY RELAY PROBE_OF_ANOTHER_VERSION GLYPHS_HELPER
set -u
source "$(dirname "$0")/lib.sh"
usage="usage: online.sh GAME_BINARY RELAY PROBE_OF_ANOTHER_VERSION GLYPHS_HELPER"
game=${1:?$usage}
relay=${2:?$usage}
old_probe=${3:?$usage}
glyphs=${4:?$usage}

e2e_init
e2e_two_machines

# Ports of this run: the host's, and the relay's in front of it.
port=$((20000 + ($$ % 20000) * 2))
relay_port=$((port + 1))
"$relay" --listen "$relay_port" --to "$port" --seed 7 --latency 40 --jitter 5 --loss 0.05 \
    --seconds 240 >"$E2E_TMP/relay.log" 2>&1 &
E2E_STOP_PIDS=$!

# A joiner on its own display, named NAME for its logs, with the options given; $join_pid.
start_joiner() {
    e2e_start_joiner "$game" "$join_home" "$@"
    join_pid=$E2E_JOIN_PID
}
# Waits up to 12 s for the joiner to end; its exit status in $join_status.
wait_for_joiner() {
    for _ in $(seq 120); do
        kill -0 "$join_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$join_pid" 2>/dev/null && e2e_fail "the joiner still runs 12 s later"
    wait "$join_pid"
    join_status=$?
    join_pid=""
}

e2e_start_game "$game" "$host_home" --mute --host="$port"
start_joiner join --join="127.0.0.1:$relay_port" --computer=hard

on_host() { DISPLAY=$host_display "$@"; }
on_joiner() { DISPLAY=$join_display "$@"; }
# The title menu at rest on START with LINE as the first line of its note, in white at field row
# 190, exactly.
menu_says() { e2e_on_menu 0 && e2e_shows_centred_text "$glyphs" "$1" 190 "$E2E_WHITE"; }
# The host's note for a while after the player came, then for as long as it stays.
host_has_player() {
    menu_says "player 2 has joined" || menu_says "player 2 is here, from 127.0.0.1"
}

on_host e2e_wait_for 20 host_has_player || e2e_fail "the host's menu does not say a player joined"
on_joiner e2e_wait_for 20 menu_says "joined to 127.0.0.1:$relay_port" ||
    e2e_fail "the joiner's menu does not say whom it joined"

# START on the host: a match on both.
on_host e2e_start_match "on the host"
on_joiner e2e_wait_for 10 e2e_on_match || e2e_fail "START on the host started no match on the joiner"

# Player 1 plays with keys, while garbage floods the host's port: random datagrams, a bounded
# number, to loopback only.
python3 - "$port" <<'PY' &
import os, socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for i in range(3000):
    s.sendto(os.urandom(1 + i % 200), ("127.0.0.1", int(sys.argv[1])))
    if i % 100 == 0:
        time.sleep(0.1)
PY
flood=$!
for keys in "Right m" "Down Left" "space Left" "Up m" "Down Right"; do
    # shellcheck disable=SC2086 # two keys held together
    DISPLAY=$host_display xdotool keydown ${keys% *} keydown ${keys#* } sleep 0.6 \
        keyup ${keys#* } keyup ${keys% *} || e2e_fail "xdotool"
done
wait $flood

E2E_POLL=1 on_host e2e_wait_for 50 e2e_on_final_scores || e2e_fail "no final scores on the host"
e2e_keep_grab host-final
E2E_POLL=1 on_joiner e2e_wait_for 15 e2e_on_final_scores || e2e_fail "no final scores on the joiner"
e2e_keep_grab join-final
rows=$((20 * 2 * 640 * 3))
cmp -s -i "$rows:$rows" -n $((60 * 2 * 640 * 3)) "$E2E_TMP/host-final.rgb" "$E2E_TMP/join-final.rgb" ||
    e2e_fail "the two machines show different final scores"
host_replay="$host_home/.local/state/pellmarsh/last.replay"
join_replay="$join_home/.local/state/pellmarsh/last.replay"
cmp -s "$host_replay" "$join_replay" || e2e_fail "the two machines kept different replays"
out=$(cd "$E2E_REPO_ROOT" && env -u DISPLAY "$game" --replay="$host_replay" --check 2>&1) ||
    e2e_fail "the online match's replay does not replay as recorded: $out"
e2e_log "both kept: $out"

# Back on both menus; START on the joiner starts the rematch on both.
on_host e2e_press_until 10 space e2e_on_menu 0 || e2e_fail "Space did not close the host's final scores"
on_joiner e2e_press_until 10 space e2e_on_menu 0 ||
    e2e_fail "Space did not close the joiner's final scores"
on_joiner e2e_start_match "on the joiner"
on_host e2e_wait_for 10 e2e_on_match || e2e_fail "START on the joiner started no match on the host"

# P on the host pauses both at one tick, and the clock stands on both; Space on the joiner lets
# both go on.
on_host e2e_press_until 10 p e2e_on_pause || e2e_fail "P did not pause the host's match"
on_joiner e2e_wait_for 5 e2e_on_pause || e2e_fail "P on the host did not pause the joiner's match"
frozen=$(e2e_clock_face)
sleep 1.5
on_joiner e2e_grab
[ "$(e2e_clock_face)" = "$frozen" ] && e2e_on_pause || e2e_fail "the joiner's clock ran on while paused"
on_joiner e2e_press_until 10 space e2e_off_pause || e2e_fail "Space on the joiner did not go on"
on_host e2e_wait_for 5 e2e_off_pause || e2e_fail "the host stayed paused when the joiner went on"
clock_moved() { [ "$(e2e_clock_face)" != "$frozen" ]; }
on_joiner e2e_wait_for 3 clock_moved || e2e_fail "the joiner's clock did not run on after the pause"

# The joiner stands still for 3 s, as a machine may that the network cuts off for a while: the
# host guesses eight ticks ahead, then waits, and says so; once the joiner goes on, so does the
# host.
waiting_line() { e2e_shows_centred_text "$glyphs" "waiting for player 2 ..." 228 "$E2E_WHITE"; }
no_waiting_line() { ! waiting_line; }
kill -STOP "$join_pid"
on_host e2e_wait_for 5 waiting_line || e2e_fail "the host did not say it waits for player 2"
sleep 1
kill -CONT "$join_pid"
on_host e2e_wait_for 5 no_waiting_line || e2e_fail "the host still waits after player 2 went on"
on_joiner e2e_wait_for 5 e2e_on_match || e2e_fail "the joiner's match did not go on"

# The joiner dies in the middle of it: the host is back on its menu within 6 s, saying so.
sleep 1
kill -9 "$join_pid"
killed=$(e2e_now)
wait "$join_pid" 2>/dev/null
join_pid=""
on_host e2e_wait_for 10 menu_says "the connection to player 2 was lost" ||
    e2e_fail "the host did not come back to its menu saying the connection was lost"
took=$(e2e_elapsed "$killed" "$E2E_WAIT_HIT")
e2e_log "the host was back on its menu $took s after the joiner died"
awk -v t="$took" 'BEGIN { exit !(t <= 6) }' || e2e_fail "the host took $took s to come back"

# Another version: refused, and both name both versions.
old_out=$("$old_probe" join 127.0.0.1 "$port" 2>&1) && e2e_fail "another version was let in"
[[ $old_out == *"pellmarsh 0.9.0"* && $old_out == *"pellmarsh $("$game" --version | cut -d' ' -f2)"* ]] ||
    e2e_fail "the other version's refusal does not name both: $old_out"
refused_on_host() { grep -q "refused a player: versions differ.*0\.9\.0" "$E2E_GAME_STDERR"; }
e2e_wait_for 5 refused_on_host || e2e_fail "the host did not name the versions: $(tail -2 "$E2E_GAME_STDERR")"
on_host e2e_wait_for 5 menu_says "refused pellmarsh 0.9.0:" ||
    e2e_fail "the host's menu does not say it refused"

# A new joiner, straight to the host, leaves from its menu: it ends with status 0, and the host
# says the player left and waits for the next.
start_joiner join2 --join="127.0.0.1:$port"
on_joiner e2e_wait_for 20 menu_says "joined to 127.0.0.1:$port" || e2e_fail "no title menu on the second joiner"
for _ in $(seq 10); do
    kill -0 "$join_pid" 2>/dev/null || break
    on_joiner e2e_hold Escape 0.5
done
wait_for_joiner
[ "$join_status" -eq 0 ] || e2e_fail "a joiner that left from its menu ended with status $join_status"
on_host e2e_wait_for 5 menu_says "player 2 left" || e2e_fail "the host's menu does not say the player left"

# Another joiner is stopped in the middle of a match, as its close button would: the host's menu
# says the player left, not that the connection was lost.
start_joiner join3 --join="127.0.0.1:$port"
on_joiner e2e_wait_for 20 e2e_on_menu 0 || e2e_fail "no title menu on the third joiner"
on_host e2e_start_match "with the third joiner"
on_joiner e2e_wait_for 10 e2e_on_match || e2e_fail "no match on the third joiner"
kill -TERM "$join_pid"
wait_for_joiner
on_host e2e_wait_for 5 menu_says "player 2 left" ||
    e2e_fail "the host's menu does not say the player who stopped in a match left"

# Another joiner; the host dies under it.
start_joiner join4 --join="127.0.0.1:$port"
on_joiner e2e_wait_for 20 e2e_on_menu 0 || e2e_fail "no title menu on the fourth joiner"
kill -9 "$E2E_GAME_PID"
wait "$E2E_GAME_PID" 2>/dev/null
E2E_GAME_PID=""
wait_for_joiner
[ "$join_status" -eq 1 ] &&
    grep -q "^pellmarsh: the connection to player 1 was lost$" "$E2E_TMP/join4-stderr.log" ||
    e2e_fail "a joiner that lost its host: status $join_status, $(tail -2 "$E2E_TMP/join4-stderr.log")"
e2e_log "ok"
