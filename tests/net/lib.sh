# shellcheck shell=bash
# What the namespace tests share: failures counted as they come, a bounded wait for a line in a
# log, and the internet in small: a public network and home routers, in network namespaces
# named after $run, each listed in the array `namespaces` for the caller's cleanup to delete
# (ip netns del). Source it.

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# Waits up to $2 tenths of a second for the file $1 to hold the text $3.
wait_for() {
    local i
    for ((i = 0; i < $2; i++)); do
        grep -qF -- "$3" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

in_ns() {
    local ns=$1
    shift
    ip netns exec "$ns" "$@"
}
new_ns() {
    ip netns add "$1" || exit 1
    namespaces+=("$1")
    in_ns "$1" ip link set lo up
}

# The public network, 203.0.113.0/24 (a documentation range) on a bridge in $run-public, which
# itself is 203.0.113.1 there, where a lobby listens.
public_network() {
    new_ns "$run-public"
    in_ns "$run-public" ip link add br0 type bridge
    in_ns "$run-public" ip addr add 203.0.113.1/24 dev br0
    in_ns "$run-public" ip link set br0 up
}

# A player's machine $run-PLAYER at 192.168.N.HOST behind the router $run-NAME-router.
player_behind() {
    local name=$1 n=$2 host=$3 player=$run-$4
    new_ns "$player"
    ip link add "lan$host" netns "$run-$name-router" type veth peer name eth0 netns "$player"
    in_ns "$run-$name-router" ip link set dev "lan$host" master lan up
    in_ns "$player" ip addr add "192.168.$n.$host/24" dev eth0
    in_ns "$player" ip link set eth0 up
    in_ns "$player" ip route add default via "192.168.$n.1"
}

# A home router $run-NAME-router on the public network at WAN_ADDRESS, its own network
# 192.168.N.0/24 with its player $run-NAME at 192.168.N.2 (player_behind adds more); MASQUERADE
# is the nftables statement for what leaves by wan0: a home router's, with nothing let in that is
# not an answer, and no port forwarded.
home() {
    local name=$1 wan=$2 n=$3 masquerade=$4
    local router=$run-$name-router
    new_ns "$router"
    ip link add wan0 netns "$router" type veth peer name "p$name" netns "$run-public"
    in_ns "$run-public" ip link set dev "p$name" master br0 up
    in_ns "$router" ip addr add "$wan/24" dev wan0
    in_ns "$router" ip link set wan0 up
    in_ns "$router" ip link add lan type bridge
    in_ns "$router" ip addr add "192.168.$n.1/24" dev lan
    in_ns "$router" ip link set lan up
    in_ns "$router" sysctl -qw net.ipv4.ip_forward=1
    player_behind "$name" "$n" 2 "$name"
    in_ns "$router" nft -f - <<NFT || exit 1
table ip nat {
    chain postrouting {
        type nat hook postrouting priority srcnat;
        oifname "wan0" $masquerade
    }
}
table ip filter {
    chain forward {
        type filter hook forward priority filter;
        iifname "wan0" ct state established,related accept
        iifname "wan0" drop
    }
    chain input {
        type filter hook input priority filter;
        iifname "wan0" ct state established,related accept
        iifname "wan0" drop
    }
}
NFT
}

# Holds every datagram between the router $run-NAME-router and the public network back MS
# milliseconds each way: vde_switch and wirefilter, as this kernel has no netem, between two taps
# in $run-public, one on a bridge of the router's link alone, the other on the public bridge.
# DIR holds the switch's socket; the two programs are added to the array `wire_pids` for the
# caller's cleanup. wirefilter ends at the end of its standard input, so both read a FIFO that
# this shell holds open on descriptor 9 until the caller closes it.
slow_uplink() {
    local name=$1 ms=$2 dir=$3 p=$run-public
    [ -p "$dir/hold" ] || { mkfifo "$dir/hold" && exec 9<>"$dir/hold"; }
    in_ns "$p" ip link set dev "p$name" nomaster
    in_ns "$p" ip link add "br$name" type bridge
    in_ns "$p" ip link set "br$name" up
    in_ns "$p" ip link set dev "p$name" master "br$name"
    in_ns "$p" ip tuntap add "t${name}1" mode tap
    in_ns "$p" ip tuntap add "t${name}2" mode tap
    in_ns "$p" ip link set "t${name}1" master "br$name" up
    in_ns "$p" ip link set "t${name}2" master br0 up
    ip netns exec "$p" vde_switch --hub --tap "t${name}1" --sock "$dir/switch-$run-$name" \
        <"$dir/hold" >"$dir/switch-$run-$name.log" 2>&1 &
    wire_pids+=($!)
    local i
    for ((i = 0; i < 50; i++)); do
        [ -e "$dir/switch-$run-$name/ctl" ] && break
        sleep 0.1
    done
    ip netns exec "$p" wirefilter -v "$dir/switch-$run-$name:tap://t${name}2" -d "$ms" \
        <"$dir/hold" >"$dir/wire-$run-$name.log" 2>&1 &
    wire_pids+=($!)
    # The wire carries nothing until both ends have come up.
    sleep 1
}

# The router $run-NAME-router loses PERCENT of what it forwards, either way, at random.
lossy() {
    in_ns "$run-$1-router" nft insert rule ip filter forward numgen random mod 100 "<" "$2" drop
}
