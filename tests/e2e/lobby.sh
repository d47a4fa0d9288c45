#!/usr/bin/env bash
# shellcheck disable=SC2015 # "A && B || e2e_fail": the failure is meant to follow either check
# Online play through the real lobby on loopback, each game on an X display of its own and the
# computer playing both sides: the host prints its room code on standard output as soon as it
# arrives and shows it on its menu with the address the lobby saw; the friend joins by the code
# typed in small letters, and both menus say they are joined directly (a second friend, whose
# lobby comes from its configuration file's [online] section, finds the room full); START on the host plays a
# match to its final scores on both, with the very same replay on both machines. An unknown
# code, a full room, a lobby that does not answer and a code that is no code each get their own
# line and status, in time. (Where no punch passes and the relay carries the match is tested in
# process, in tests/unit/lobby_test.cpp and tests/net/lobby_server_test.cpp.)
#   lobby.sh GAME_BINARY LOBBY_BINARY GLYPHS_HELPER
set -u
source "$(dirname "$0")/lib.sh"
usage="usage: lobby.sh GAME_BINARY LOBBY_BINARY GLYPHS_HELPER"
game=${1:?$usage}
lobby=${2:?$usage}
glyphs=${3:?$usage}

e2e_init
e2e_two_machines

# The lobby on a free port of loopback, which its first line names.
"$lobby" --port=0 2>"$E2E_TMP/lobby.log" &
E2E_STOP_PIDS=$!
# Waits up to SECONDS for PATTERN in FILE.
wait_for_line() {
    local seconds=$1 pattern=$2 file=$3
    for _ in $(seq $((seconds * 10))); do
        grep -q "$pattern" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
wait_for_line 5 "listening on UDP port" "$E2E_TMP/lobby.log" || e2e_fail "the lobby did not start"
lobby_at=127.0.0.1:$(sed -n 's/.*listening on UDP port \([0-9]*\).*/\1/p' "$E2E_TMP/lobby.log")
port=$((20000 + ($$ % 20000) * 2))

# A game on the joiner's display, named NAME for its logs, with the options given; $join_pid.
start_joiner() {
    e2e_start_joiner "$game" "$join_home" "$@"
    join_pid=$E2E_JOIN_PID
}
# A joiner that must end by itself: its status in $join_status, its time in $join_seconds.
joiner_ends() {
    local name=$1 start=$SECONDS
    shift
    start_joiner "$name" "$@"
    for _ in $(seq 150); do
        kill -0 "$join_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$join_pid" 2>/dev/null && e2e_fail "$name: the joiner still runs 15 s later"
    wait "$join_pid"
    join_status=$?
    join_pid=""
    join_seconds=$((SECONDS - start))
}

e2e_start_game "$game" "$host_home" --mute --host="$port" --lobby="$lobby_at" --computer
wait_for_line 5 "^room code: " "$E2E_GAME_STDOUT" ||
    e2e_fail "the host printed no room code: $(cat "$E2E_GAME_STDOUT" "$E2E_GAME_STDERR")"
code=$(sed -n 's/^room code: //p' "$E2E_GAME_STDOUT")
[[ "$code" =~ ^[2-9A-HJKMNP-Z]{6}$ ]] || e2e_fail "the room code '$code' is no code"

on_host() { DISPLAY=$host_display "$@"; }
on_joiner() { DISPLAY=$join_display "$@"; }
# The title menu at rest with LINE as the first line of its note and SECOND as the second.
# shellcheck disable=SC2317 # called through e2e_wait_for
menu_says() {
    e2e_on_menu 0 && e2e_shows_centred_text "$glyphs" "$1" 190 "$E2E_WHITE" &&
        e2e_shows_centred_text "$glyphs" "$2" 200 "$E2E_WHITE"
}
on_host e2e_wait_for 10 menu_says "waiting for a player on port $port" \
    "room code: $code, seen at 127.0.0.1" || e2e_fail "the host's menu does not show its room code"

start_joiner join --room="${code,,}" --lobby="$lobby_at" --computer=hard
on_joiner e2e_wait_for 20 menu_says "joined to room $code" "joined directly" ||
    e2e_fail "the joiner's menu does not say it joined the room directly"
on_host e2e_wait_for 10 menu_says "player 2 is here, from 127.0.0.1" "joined directly" ||
    e2e_fail "the host's menu does not say the player joined directly"
grep -q "room $code opened" "$E2E_TMP/lobby.log" && grep -q "room $code joined" "$E2E_TMP/lobby.log" ||
    e2e_fail "the lobby's log lacks the room: $(cat "$E2E_TMP/lobby.log")"

# A second friend with the same code finds the room full; an unknown code and a lobby that does
# not answer are named; each ends with status 1 and its own line. A code that is no code, and a
# code with no lobby named anywhere, are usage errors, before anything opens.
expect_refused() {
    local name=$1 line=$2 most=$3
    shift 3
    joiner_ends "$name" "$@"
    [ "$join_status" -eq 1 ] || e2e_fail "$name: status $join_status, not 1"
    grep -qF "pellmarsh: $line" "$E2E_TMP/$name-stderr.log" ||
        e2e_fail "$name: not '$line' but: $(cat "$E2E_TMP/$name-stderr.log")"
    [ "$join_seconds" -le "$most" ] || e2e_fail "$name: took $join_seconds s, not $most at most"
}
saved_join_pid=$join_pid
join_pid=""
# The second friend names no lobby: its configuration file does.
mkdir -p "$join_home/.config/pellmarsh"
printf '[online]\nlobby = %s\n' "$lobby_at" >"$join_home/.config/pellmarsh/pellmarsh.cfg"
expect_refused full "the game of room $code already has two players" 3 --room="$code"
unknown=$([ "$code" = 222222 ] && echo 333333 || echo 222222)
expect_refused unknown "no game has the room code $unknown" 3 --room="$unknown" --lobby="$lobby_at"
silent_port=$((port + 1))
expect_refused silent "the lobby at 127.0.0.1:$silent_port does not answer" 7 --room="$code" \
    --lobby="127.0.0.1:$silent_port"
joiner_ends badcode --room=K7XP0M --lobby="$lobby_at"
[ "$join_status" -eq 2 ] && grep -q "invalid room code 'K7XP0M'" "$E2E_TMP/badcode-stderr.log" ||
    e2e_fail "a code with a 0: status $join_status, $(cat "$E2E_TMP/badcode-stderr.log")"
rm "$join_home/.config/pellmarsh/pellmarsh.cfg"
joiner_ends nolobby --room="$code"
[ "$join_status" -eq 2 ] && grep -q "option '--room' needs a lobby" "$E2E_TMP/nolobby-stderr.log" ||
    e2e_fail "a code with no lobby: status $join_status, $(cat "$E2E_TMP/nolobby-stderr.log")"
join_pid=$saved_join_pid

# START on the host: the computer plays both sides to the final scores, and both machines keep
# the same replay.
on_host e2e_start_match "on the host"
on_joiner e2e_wait_for 10 e2e_on_match || e2e_fail "START on the host started no match on the joiner"
E2E_POLL=1 on_host e2e_wait_for 50 e2e_on_final_scores || e2e_fail "no final scores on the host"
E2E_POLL=1 on_joiner e2e_wait_for 15 e2e_on_final_scores || e2e_fail "no final scores on the joiner"
host_replay="$host_home/.local/state/pellmarsh/last.replay"
join_replay="$join_home/.local/state/pellmarsh/last.replay"
e2e_wait_for 5 cmp -s "$host_replay" "$join_replay" || e2e_fail "the two machines kept different replays"
out=$(cd "$E2E_REPO_ROOT" && env -u DISPLAY "$game" --replay="$host_replay" --check 2>&1) ||
    e2e_fail "the match's replay does not replay as recorded: $out"
e2e_log "both kept: $out"
exit 0
