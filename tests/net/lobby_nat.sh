#!/usr/bin/env bash
# Two players behind home routers, joined through the real lobby, on a network of the test's
# own. In network namespaces the test makes, a "public" network 203.0.113.0/24 (a documentation
# range) holds the lobby at 203.0.113.1 and two home routers, each doing what a home router does
# with nftables: masquerade out of its wan0, nothing in that is not an answer, no port forwarded.
# A player sits behind each, on 192.168.1.0/24 and 192.168.2.0/24. Both as usual: the two join
# directly after the lobby's introduction. One router that gives every destination a new port
# (masquerade fully-random): the two join through the lobby's relay, within 4 s. Both behind one
# router: directly, over their own network (the addresses each reported). Each way the
# host takes every message the joiner sends, in order. The namespaces have no way out, so
# nothing this test sends leaves them.
# Making namespaces needs root, and the routers nftables: without them the test skips (77).
#   tests/net/lobby_nat.sh PATH/TO/pellmarsh-lobby PATH/TO/pellmarsh_lobby_probe
set -uo pipefail
lobby=${1:?usage: lobby_nat.sh LOBBY PROBE}
probe=${2:?usage: lobby_nat.sh LOBBY PROBE}

if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: making network namespaces needs root"
    exit 77
fi
for tool in ip nft; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

tmp=$(mktemp -d)
run=pm$$
namespaces=()
pids=()
cleanup() {
    local pid ns
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    for ns in "${namespaces[@]}"; do
        ip netns del "$ns" 2>/dev/null
    done
    rm -rf "$tmp"
}
trap cleanup EXIT
source "$(dirname "$0")/lib.sh"
# One case: the routers' statements for the host's side and the joiner's ("" for a joiner
# behind the host's own router), and how the two must end up joined.
join_case() {
    local what=$1 host_nat=$2 joiner_nat=$3 how=$4 most=$5
    local log=$tmp/$what joiner joiner_router
    run=pm$$-${what%% *}
    public_network
    home a 203.0.113.10 1 "$host_nat"
    if [ -n "$joiner_nat" ]; then
        home b 203.0.113.20 2 "$joiner_nat"
        joiner=$run-b joiner_router=203.0.113.20
    else
        player_behind a 1 3 a2
        joiner=$run-a2 joiner_router=203.0.113.10
    fi

    ip netns exec "$run-public" "$lobby" --verbose 2>"$log-lobby.log" &
    local lobby_pid=$!
    pids+=("$lobby_pid")
    wait_for "$log-lobby.log" 30 "listening on UDP port" || { fail "$what: the lobby did not start"; return; }
    ip netns exec "$run-a" "$probe" host 203.0.113.1 7355 30 >"$log-host.log" 2>&1 &
    local host_pid=$!
    pids+=("$host_pid")
    wait_for "$log-host.log" 60 "room code: " || { fail "$what: no room code: $(cat "$log-host.log")"; return; }
    local code
    code=$(sed -n 's/^room code: //p' "$log-host.log")
    in_ns "$joiner" timeout 30 "$probe" join 203.0.113.1 "$code" >"$log-join.log" 2>&1
    local joined=$?
    wait "$host_pid"
    local took=$?
    [ "$joined" -eq 0 ] || fail "$what: the joiner failed: $(cat "$log-join.log")"
    [ "$took" -eq 0 ] || fail "$what: the host did not take every message: $(cat "$log-host.log")"
    grep -q "^joined, $how, in " "$log-join.log" || fail "$what: the joiner was not $how: $(cat "$log-join.log")"
    grep -q ", $how$" "$log-host.log" || fail "$what: the host was not $how: $(cat "$log-host.log")"
    local seconds
    seconds=$(sed -n 's/.* in \([0-9.]*\) s$/\1/p' "$log-join.log")
    awk -v s="$seconds" -v m="$most" 'BEGIN { exit !(s != "" && s <= m) }' ||
        fail "$what: joined in ${seconds:-?} s, not $most at most"
    # The lobby saw both at their routers' public addresses: the routers did translate.
    kill "$lobby_pid"
    wait "$lobby_pid"
    grep -q "room $code opened by 203.0.113.10:" "$log-lobby.log" &&
        grep -q "room $code joined by $joiner_router:" "$log-lobby.log" ||
        fail "$what: the lobby did not see the two at their routers: $(cat "$log-lobby.log")"
    echo "$what: $(cat "$log-join.log")"
}

join_case "usual routers" masquerade masquerade "joined directly" 2
join_case "fully-random joiner router" masquerade "masquerade fully-random" \
    "joined through the lobby's relay" 4
join_case "one router for both" masquerade "" "joined directly" 2
[ "$failures" -eq 0 ] || exit 1
echo "passed"
