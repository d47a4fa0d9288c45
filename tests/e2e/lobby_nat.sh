#!/usr/bin/env bash
# shellcheck disable=SC2015 # "A && B || e2e_fail": the failure is meant to follow either check
# The real game through the real lobby on a network of the test's own (tests/net/lib.sh): a
# lobby on a "public" network, home routers doing NAT with nftables (masquerade out, nothing in
# that is not an answer, no port forwarded), a player behind each, the computer playing both
# sides so that a match runs by itself, each game on an X display of its own:
#   1. both routers as usual: joined directly after the introduction; the lobby is stopped in the
#      middle of the match, which finishes all the same, with the very same replay on both
#      machines, which --check accepts; nothing passed through the lobby;
#   2. the joiner's router gives each destination a new port (masquerade fully-random): joined
#      through the lobby's relay; the match finishes, the same replay on both;
#   both over a poor line: the joiner 40 ms from the public network each way (an 80 ms round
#   trip to the host and to the lobby), and each router losing 2 % of what it forwards;
#   3. both players behind one router: joined directly over their own network;
#   4. the lobby down before hosting: the host says so on standard error and on its menu, and
#      still takes a player by address.
# Needs root (for the namespaces), nftables and vde2; skips (77) without them.
#   lobby_nat.sh GAME_BINARY LOBBY_BINARY GLYPHS_HELPER
set -u
source "$(dirname "$0")/lib.sh"
usage="usage: lobby_nat.sh GAME_BINARY LOBBY_BINARY GLYPHS_HELPER"
game=${1:?$usage}
lobby=${2:?$usage}
glyphs=${3:?$usage}

if [ "$(id -u)" -ne 0 ] || ! command -v nft >/dev/null || ! command -v ip >/dev/null ||
    ! command -v wirefilter >/dev/null; then
    echo "skipped: network namespaces and routers need root, ip, nft and wirefilter"
    exit 77
fi
e2e_init
game=$(cd "$(dirname "$game")" && pwd)/$(basename "$game")
source "$E2E_REPO_ROOT/tests/net/lib.sh"
namespaces=()
wire_pids=()
e2e_two_machines
# The games and lobbies of a case, then every namespace, go before the harness's own cleanup.
trap 'status=$?; stop_case; for pid in "${wire_pids[@]}"; do kill "$pid" 2>/dev/null; done
      for ns in "${namespaces[@]}"; do ip netns del "$ns" 2>/dev/null; done
      e2e_stop_two_machines; (exit $status); e2e_cleanup' EXIT

case_pids=()
stop_case() {
    local pid
    for pid in "${case_pids[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    case_pids=()
}
# Runs the game in namespace NS on DISPLAY with home HOME, its logs named NAME; $game_pid.
start_in() {
    local ns=$1 display=$2 home=$3 name=$4
    shift 4
    ip netns exec "$ns" env -C "$E2E_REPO_ROOT" DISPLAY="$display" HOME="$home" \
        XDG_CONFIG_HOME="$home/.config" ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
        nice -n "${E2E_NICE:-10}" "$game" --mute "$@" >"$E2E_TMP/$name-stdout.log" \
        2>"$E2E_TMP/$name-stderr.log" &
    game_pid=$!
    case_pids+=("$game_pid")
}
start_lobby() {
    ip netns exec "$run-public" "$lobby" --verbose 2>"$E2E_TMP/$1-lobby.log" &
    lobby_pid=$!
    case_pids+=("$lobby_pid")
    wait_for "$E2E_TMP/$1-lobby.log" 50 "listening on UDP port" || e2e_fail "$1: the lobby did not start"
}

on_host() { DISPLAY=$host_display "$@"; }
on_joiner() { DISPLAY=$join_display "$@"; }
# The title menu at rest with LINE as the first line of its note and SECOND as the second.
# shellcheck disable=SC2317 # called through e2e_wait_for
menu_says() {
    e2e_on_menu 0 && e2e_shows_centred_text "$glyphs" "$1" 190 "$E2E_WHITE" &&
        e2e_shows_centred_text "$glyphs" "$2" 200 "$E2E_WHITE"
}

# Hosts behind router a, joins from JOINER_NS by the code; both menus must say HOW, the host's
# that player 2 is here from FROM.
host_and_join() {
    local what=$1 joiner_ns=$2 how=$3 from=$4
    start_in "$run-a" "$host_display" "$host_home" "$what-host" --host=7355 --lobby=203.0.113.1 \
        --computer
    wait_for "$E2E_TMP/$what-host-stdout.log" 80 "room code: " ||
        e2e_fail "$what: no room code: $(cat "$E2E_TMP/$what-host-stderr.log")"
    code=$(sed -n 's/^room code: //p' "$E2E_TMP/$what-host-stdout.log")
    start_in "$joiner_ns" "$join_display" "$join_home" "$what-join" --room="$code" \
        --lobby=203.0.113.1 --computer=hard
    on_joiner e2e_wait_for 20 menu_says "joined to room $code" "$how" ||
        e2e_fail "$what: the joiner's menu does not say '$how'"
    on_host e2e_wait_for 10 menu_says "player 2 is here, from $from" "$how" ||
        e2e_fail "$what: the host's menu does not say player 2 is here from $from, $how"
}

# START on the host, then the final scores on both and the very same replay, which replays as
# recorded.
play_match() {
    local what=$1
    on_host e2e_start_match "$what, on the host"
    on_joiner e2e_wait_for 10 e2e_on_match || e2e_fail "$what: no match on the joiner"
    [ -n "${2:-}" ] && "$2"
    E2E_POLL=1 on_host e2e_wait_for 50 e2e_on_final_scores || e2e_fail "$what: no final scores on the host"
    E2E_POLL=1 on_joiner e2e_wait_for 15 e2e_on_final_scores || e2e_fail "$what: no final scores on the joiner"
    local host_replay="$host_home/.local/state/pellmarsh/last.replay"
    local join_replay="$join_home/.local/state/pellmarsh/last.replay"
    e2e_wait_for 5 cmp -s "$host_replay" "$join_replay" ||
        e2e_fail "$what: the two machines kept different replays"
    local out
    out=$(cd "$E2E_REPO_ROOT" && env -u DISPLAY "$game" --replay="$host_replay" --check 2>&1) ||
        e2e_fail "$what: the replay does not replay as recorded: $out"
    rm -f "$host_replay" "$join_replay"
}

stop_lobby_now() {
    kill "$lobby_pid"
    wait "$lobby_pid"
}

# The joiner far away on a lossy line, as cases 1 and 2 play.
poor_line() {
    slow_uplink b 40 "$E2E_TMP"
    lossy a 2
    lossy b 2
}

# 1. Both routers as usual; the lobby goes away in the middle of the match.
run=pm$$-usual
public_network
home a 203.0.113.10 1 masquerade
home b 203.0.113.20 2 masquerade
poor_line
start_lobby usual
host_and_join usual "$run-b" "joined directly" 203.0.113.20
play_match usual stop_lobby_now
grep -q "relayed 0 datagrams" "$E2E_TMP/usual-lobby.log" ||
    e2e_fail "usual: something passed through the lobby: $(tail -1 "$E2E_TMP/usual-lobby.log")"
stop_case
e2e_log "usual routers: joined directly; the match finished without the lobby"

# 2. A router that gives each destination a new port: the relay.
run=pm$$-random
public_network
home a 203.0.113.10 1 masquerade
home b 203.0.113.20 2 "masquerade fully-random"
poor_line
start_lobby random
host_and_join random "$run-b" "joined through the lobby's relay" 203.0.113.1
play_match random
stop_lobby_now
relayed=$(tail -1 "$E2E_TMP/random-lobby.log")
[[ "$relayed" =~ relayed\ ([0-9]+)\ datagrams,\ ([0-9]+)\ bytes\ to\ hosts\ and\ ([0-9]+) ]] &&
    [ "${BASH_REMATCH[2]}" -gt 10000 ] && [ "${BASH_REMATCH[3]}" -gt 10000 ] ||
    e2e_fail "random: the match did not pass through the lobby: $relayed"
stop_case
e2e_log "fully-random router: joined through the relay; the lobby $relayed"

# 3. Both players behind one router.
run=pm$$-one
public_network
home a 203.0.113.10 1 masquerade
player_behind a 1 3 a2
start_lobby one
# Joined is enough here: the way between them is their own network, which the matches above
# have no part in.
host_and_join one "$run-a2" "joined directly" 192.168.1.3
stop_case
e2e_log "one router: joined directly over their own network"

# 4. No lobby at the address given: the host says so, and a player on its network joins by
# address all the same.
run=pm$$-down
public_network
home a 203.0.113.10 1 masquerade
player_behind a 1 3 a2
start_in "$run-a" "$host_display" "$host_home" down-host --host=7355 --lobby=203.0.113.1 --computer
wait_for "$E2E_TMP/down-host-stderr.log" 80 "pellmarsh: the lobby at 203.0.113.1:7356 does not answer" ||
    e2e_fail "down: the host does not say the lobby does not answer: $(cat "$E2E_TMP/down-host-stderr.log")"
on_host e2e_wait_for 10 menu_says "waiting for a player on port 7355" "the lobby does not answer" ||
    e2e_fail "down: the host's menu does not say the lobby does not answer"
start_in "$run-a2" "$join_display" "$join_home" down-join --join=192.168.1.2 --computer
on_host e2e_wait_for 20 menu_says "player 2 is here, from 192.168.1.3" "joined directly" ||
    e2e_fail "down: the host took no player by address"
stop_case
e2e_log "lobby down: named, and a player joined by address"
exit 0
