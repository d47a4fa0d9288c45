#!/usr/bin/env bash
# The local network's search on a network of the test's own. In a network namespace the test
# makes (unshare -n), a veth pair joins it to a second one; each end has an address in
# 10.211.0.0/24, a private range, on that pair alone. A game hosts in the second namespace and the
# first looks for it by broadcast, then joins the address that answered. A third namespace, on
# 10.212.0.0/24 behind the first, which routes between the two, stands for a machine elsewhere:
# it can join the game by address, but its search gets no answer, since it comes from no network
# of the host's. The namespaces hold no other interface and no route out, so nothing this test
# sends leaves them: not the broadcasts, not the game's datagrams, not the name lookup at the end,
# which finds no server to ask.
# Making namespaces needs root: without it the test skips itself (status 77).
#   tests/net/lan_search.sh PATH/TO/pellmarsh_net_probe
set -uo pipefail
probe=${1:?usage: lan_search.sh PROBE}

if [ "${2:-}" != --inside ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "skipped: making a network namespace needs root"
        exit 77
    fi
    if ! command -v ip >/dev/null || ! command -v nsenter >/dev/null ||
        ! unshare -n true 2>/dev/null; then
        echo "skipped: cannot make a network namespace here (ip, unshare and nsenter needed)"
        exit 77
    fi
    exec unshare -n bash "$0" "$probe" --inside
fi

tmp=$(mktemp -d)
far_holder=
away_holder=
cleanup() {
    [ -n "$far_holder" ] && kill "$far_holder" 2>/dev/null
    [ -n "$away_holder" ] && kill "$away_holder" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
source "$(dirname "$0")/lib.sh"

# A machine of its own: a namespace held open by a sleeper for as long as the test runs; prints
# the sleeper's process.
machine() {
    unshare -n sleep 60 >/dev/null 2>&1 &
    local holder=$!
    for ((i = 0; i < 50; i++)); do
        [ "$(readlink /proc/$holder/ns/net)" != "$(readlink /proc/self/ns/net)" ] && break
        sleep 0.1
    done
    echo "$holder"
}
far_holder=$(machine)
away_holder=$(machine)
far() { nsenter -t "$far_holder" -n "$@"; }
away() { nsenter -t "$away_holder" -n "$@"; }
ip link set lo up
ip link add v0 type veth peer name v1 || { echo "FAIL: cannot make a veth pair"; exit 1; }
ip link set v1 netns "$far_holder"
ip addr add 10.211.0.1/24 dev v0
ip link set v0 up
far ip link set lo up
far ip addr add 10.211.0.2/24 dev v1
far ip link set v1 up
# The machine elsewhere, and the routes between it and the far one through this namespace.
ip link add w0 type veth peer name w1 || { echo "FAIL: cannot make a veth pair"; exit 1; }
ip link set w1 netns "$away_holder"
ip addr add 10.212.0.1/24 dev w0
ip link set w0 up
echo 1 >/proc/sys/net/ipv4/ip_forward
away ip link set lo up
away ip addr add 10.212.0.2/24 dev w1
away ip link set w1 up
away ip route add 10.211.0.0/24 via 10.212.0.1
far ip route add 10.212.0.0/24 via 10.211.0.1

# A search from elsewhere is no search of the local network: no answer, though the game answers
# the same question from its own network, and the machine elsewhere can join it by address.
far "$probe" host 7355 20 >"$tmp/host.out" 2>&1 &
host_pid=$!
wait_for "$tmp/host.out" 50 hosting || fail "the far game did not start hosting: $(cat "$tmp/host.out")"
out=$(away "$probe" ask 10.211.0.2 7355 2>&1)
[ "$out" = "no game answers at 10.211.0.2:7355" ] ||
    fail "a search from another network was answered: '$out'"
out=$("$probe" ask 10.211.0.2 7355 2>&1)
[ "$out" = answered ] || fail "a search from the game's own network got '$out'"
joined=$(away "$probe" join 10.211.0.2 7355 2>&1)
[ "$joined" = "joined 10.211.0.2:7355" ] || fail "joining from another network: '$joined'"
wait "$host_pid"

far "$probe" host 7355 20 >"$tmp/host.out" 2>&1 &
host_pid=$!
wait_for "$tmp/host.out" 50 hosting || fail "the far game did not start hosting: $(cat "$tmp/host.out")"

found=$("$probe" find 7355 3 2>&1)
[ "$found" = 10.211.0.2 ] || fail "the search found '$found' instead of 10.211.0.2"
joined=$("$probe" join 10.211.0.2 7355 2>&1)
[ "$joined" = "joined 10.211.0.2:7355" ] || fail "joining what the search found: '$joined'"
wait_for "$tmp/host.out" 50 "joined by 10.211.0.1:" ||
    fail "the far game did not see the player join: $(cat "$tmp/host.out")"
wait "$host_pid"

# Nobody hosting on the port: the search says so once its time is up, and not much later.
start=$(date +%s%N)
out=$("$probe" find 7356 1 2>&1)
status=$?
took_ms=$((($(date +%s%N) - start) / 1000000))
[ "$status" = 1 ] && [ "$out" = "no game found on the local network (UDP port 7356)" ] ||
    fail "a search for nothing gave status $status and '$out'"
[ "$took_ms" -ge 900 ] && [ "$took_ms" -lt 3000 ] || fail "a search of 1 s took $took_ms ms"

# A name nobody knows is named; an empty label makes it one that no resolver is ever asked.
out=$("$probe" join no-such-host..invalid 7355 2>&1)
[ "$out" = 'cannot find the host "no-such-host..invalid"' ] || fail "an unknown name gave '$out'"

[ "$failures" -eq 0 ] &&
    echo "local network search: found, joined, nothing found named, and no answer elsewhere"
exit $((failures > 0))
