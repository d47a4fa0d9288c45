#!/usr/bin/env bash
# The figures of joining through a lobby at a round trip of 2 x DELAY_MS, measured rather than
# tested (not part of the suite): the public network and home routers of tests/net/lib.sh, the
# joiner's router linked to the public network through a wire that holds every datagram back
# DELAY_MS each way (vde_switch and wirefilter, as this kernel has no netem), so that the joiner
# is that far from both the lobby and the host. ROUNDS times each, joined directly and through
# the relay: the seconds from the join to the connection, and ENet's round trip between the two
# games. Prints one line a run and the medians. Root only; nothing leaves the namespaces.
#   tests/net/lobby_delay.sh PATH/TO/pellmarsh-lobby PATH/TO/pellmarsh_lobby_probe [DELAY_MS [ROUNDS]]
set -uo pipefail
lobby=${1:?usage: lobby_delay.sh LOBBY PROBE [DELAY_MS [ROUNDS]]}
probe=${2:?usage: lobby_delay.sh LOBBY PROBE [DELAY_MS [ROUNDS]]}
delay=${3:-40}
rounds=${4:-5}
[ "$(id -u)" -eq 0 ] || { echo "lobby_delay.sh: needs root" >&2; exit 77; }
for tool in ip nft vde_switch wirefilter; do
    command -v "$tool" >/dev/null || { echo "lobby_delay.sh: $tool is not installed" >&2; exit 77; }
done
source "$(dirname "$0")/lib.sh"

tmp=$(mktemp -d)
namespaces=()
pids=()
wire_pids=()
cleanup() {
    local pid ns
    for pid in "${pids[@]}" "${wire_pids[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    exec 9>&-
    for ns in "${namespaces[@]}"; do
        ip netns del "$ns" 2>/dev/null
    done
    rm -rf "$tmp"
}
trap cleanup EXIT

# One run: the joiner's router's statement; sets $line to "SECONDS ROUND_TRIP_MS".
measure() {
    local joiner_nat=$1 n=$2
    run=pmd$$-$n
    public_network
    home a 203.0.113.10 1 masquerade
    home b 203.0.113.20 2 "$joiner_nat"
    slow_uplink b "$delay" "$tmp"
    local p=$run-public
    ip netns exec "$p" "$lobby" >/dev/null 2>"$tmp/lobby$n.log" &
    pids+=($!)
    wait_for "$tmp/lobby$n.log" 30 "listening on UDP port" || { echo "no lobby" >&2; return 1; }
    ip netns exec "$run-a" "$probe" host 203.0.113.1 7355 30 >"$tmp/host$n.log" 2>&1 &
    local host=$!
    pids+=("$host")
    wait_for "$tmp/host$n.log" 60 "room code: " || { echo "no room code" >&2; return 1; }
    local code
    code=$(sed -n 's/^room code: //p' "$tmp/host$n.log")
    in_ns "$run-b" timeout 30 "$probe" join 203.0.113.1 "$code" >"$tmp/join$n.log" 2>&1
    wait "$host"
    local seconds rtt
    seconds=$(sed -n 's/.* in \([0-9.]*\) s$/\1/p' "$tmp/join$n.log")
    rtt=$(sed -n 's/^round trip \([0-9]*\) ms$/\1/p' "$tmp/join$n.log")
    line="${seconds:-?} ${rtt:-?}"
}
median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

n=0
for how in direct relay; do
    nat=masquerade
    [ "$how" = relay ] && nat="masquerade fully-random"
    : >"$tmp/$how"
    for ((r = 0; r < rounds; r++)); do
        n=$((n + 1))
        measure "$nat" "$n" || exit 1
        echo "$how, round trip $((2 * delay)) ms: joined in ${line% *} s, ENet's round trip ${line#* } ms"
        echo "$line" >>"$tmp/$how"
    done
    echo "$how: median joined in $(cut -d' ' -f1 "$tmp/$how" | median) s," \
        "median round trip $(cut -d' ' -f2 "$tmp/$how" | median) ms"
done
