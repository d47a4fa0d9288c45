#!/usr/bin/env bash
# shellcheck disable=SC2015 # "A && B || e2e_fail": the failure is meant to follow either check
# Online play from the menus alone, two copies of the real program each on an X display of its
# own, in a network namespace of the test's own (so that the game's own port 7355 is free, and
# the local network's search, on a network 10.213.0.0/24 inside it, reaches nothing else),
# with a lobby of the test's own on 127.0.0.1 named in both configuration files. The computer
# plays each machine's player (--computer), so that a match runs by itself:
#   - Online, Host a game: the host's menu waits on port 7355 with its room code, and says which
#     side it plays;
#   - the other game: Online, Join with a code, an unknown code typed in: the join says why, and
#     Escape goes back to the code, then to Online; Games on this network lists the host;
#   - Join by address where nobody is: the screen says what it waits for and Escape gives up;
#   - Join by address, the host's address typed with no port: both menus say they are joined, the
#     joiner's that it plays blue, player 2; Escape on the host's menu closes its room and brings
#     the joiner back to Online, saying player 1 ended the game;
#   - the host hosts again and the joiner joins again; START on the host plays a match on both;
#     the host killed in the middle brings the joiner back to Online within 8 s, saying so;
#   - Exit on the menu of a game hosted from the menus ends the program, with status 0.
# The X servers stay outside the namespace, as every test's do. Needs root (for the namespace);
# skips (77) without it.
#   online_menus.sh GAME_BINARY LOBBY_BINARY GLYPHS_HELPER
set -u
usage="usage: online_menus.sh GAME_BINARY LOBBY_BINARY GLYPHS_HELPER"
game=${1:?$usage}
lobby=${2:?$usage}
glyphs=${3:?$usage}

if [ "$(id -u)" -ne 0 ] || ! command -v ip >/dev/null; then
    echo "skipped: a network namespace of the test's own needs root and ip"
    exit 77
fi
source "$(dirname "$0")/lib.sh"
e2e_init
game=$(cd "$(dirname "$game")" && pwd)/$(basename "$game")
# The X servers stay outside, where every test's displays are numbered, and the games reach them
# through their file sockets.
e2e_two_machines
ns=pm$$-menus
trap 'status=$?; e2e_stop_two_machines; e2e_stop_game; ip netns del "$ns" 2>/dev/null
      (exit $status); e2e_cleanup' EXIT
ip netns add "$ns" || e2e_fail "cannot make a network namespace"
# The network: one end of a veth pair with an address, the other end up and alone.
ip -n "$ns" link set lo up && ip -n "$ns" link add v0 type veth peer name v1 &&
    ip -n "$ns" addr add 10.213.0.1/24 brd + dev v0 && ip -n "$ns" link set v0 up &&
    ip -n "$ns" link set v1 up || e2e_fail "cannot make the network"

# The game on DISPLAY in the namespace with HOME, its logs named NAME, muted, the computer
# playing its player; its process in $started.
start_in_namespace() {
    local display=$1 home=$2 name=$3
    ip netns exec "$ns" env -C "$E2E_REPO_ROOT" DISPLAY="$display" HOME="$home" \
        XDG_CONFIG_HOME="$home/.config" ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
        nice -n "${E2E_NICE:-10}" "$game" --mute --computer=hard >"$E2E_TMP/$name-stdout.log" \
        2>"$E2E_TMP/$name-stderr.log" &
    started=$!
}

ip netns exec "$ns" "$lobby" --port=0 2>"$E2E_TMP/lobby.log" &
E2E_STOP_PIDS=$!
for _ in $(seq 50); do
    grep -q "listening on UDP port" "$E2E_TMP/lobby.log" && break
    sleep 0.1
done
lobby_port=$(sed -n 's/.*listening on UDP port \([0-9]*\).*/\1/p' "$E2E_TMP/lobby.log")
[ -n "$lobby_port" ] || e2e_fail "the lobby did not start: $(cat "$E2E_TMP/lobby.log")"
for home in "$host_home" "$join_home"; do
    mkdir -p "$home/.config/pellmarsh"
    printf '[online]\nlobby = 127.0.0.1:%s\n' "$lobby_port" >"$home/.config/pellmarsh/pellmarsh.cfg"
done

on_host() { DISPLAY=$host_display "$@"; }
on_joiner() { DISPLAY=$join_display "$@"; }
titled() { e2e_on_screen_titled "$glyphs" "$1"; }
says() { e2e_shows_centred_text "$glyphs" "$1" "$2" "$E2E_WHITE"; }
# The menu of a game online at rest, saying LINE under its three entries and NOTE at the foot.
online_menu_says() { e2e_on_menu 0 && says "$1" 108 && says "$2" 190; }
# Online, at rest on ROW, saying LINE (if given) under its entries.
on_online() { titled Online && e2e_on_list "$1" && { [ -z "${2:-}" ] || says "$2" 130; }; }
# From the title menu or Online: ROW of Online chosen, until TITLE shows.
choose_online() {
    local row=$1 title=$2
    e2e_grab
    if e2e_on_menu 0; then
        e2e_move_highlight "$E2E_MENU_START" "$E2E_MENU_ONLINE" Down
        e2e_tap_until 10 space titled Online || e2e_fail "Space on ONLINE did not open Online"
    fi
    while ! e2e_on_list "$row"; do
        e2e_press_until 10 Down e2e_on_list $((($(current_row) + 1) % 4)) || e2e_fail "Down on Online"
    done
    e2e_tap_until 10 space titled "$title" || e2e_fail "Space on Online's row $row did not open $title"
}
current_row() {
    local r
    for r in 0 1 2 3; do
        e2e_on_list "$r" && { echo "$r"; return; }
    done
    echo 0
}
type_in() { xdotool type --delay 120 "$1" || e2e_fail "xdotool type $1"; }

# The host is the game whose end the harness watches.
start_in_namespace "$host_display" "$host_home" game
E2E_GAME_PID=$started
E2E_GAME_STDOUT="$E2E_TMP/game-stdout.log"
E2E_GAME_STDERR="$E2E_TMP/game-stderr.log"
start_in_namespace "$join_display" "$join_home" join
join_pid=$started
on_host e2e_wait_for 15 e2e_on_menu 0 || on_host e2e_press_until 10 x e2e_on_menu 0 ||
    e2e_fail "no title menu on the host"
on_joiner e2e_wait_for 15 e2e_on_menu 0 || on_joiner e2e_press_until 10 x e2e_on_menu 0 ||
    e2e_fail "no title menu on the joiner"

# --- Online, Host a game ---
on_host choose_online 0 Pellmarsh
for _ in $(seq 50); do
    grep -q "^room code: " "$E2E_GAME_STDOUT" && break
    sleep 0.1
done
code=$(sed -n 's/^room code: //p' "$E2E_GAME_STDOUT" | tail -1)
[[ "$code" =~ ^[2-9A-HJKMNP-Z]{6}$ ]] || e2e_fail "the host printed no room code: $(cat "$E2E_GAME_STDOUT")"
host_waits() {
    e2e_on_menu 0 && says "you play green, player 1" 108 && says "at 10.213.0.1" 118 &&
        says "waiting for a player on port 7355" 190 && says "room code: $code, seen at 127.0.0.1" 200
}
on_host e2e_wait_for 10 host_waits || e2e_fail "the host's menu does not wait with its room code"

# --- Join with a code: an unknown one ---
unknown=$([ "$code" = 222222 ] && echo 333333 || echo 222222)
on_joiner choose_online 1 "Join with a code"
on_joiner type_in "$unknown"
refused() { titled "Join with a code" && says "no game has the room code $unknown (it may" 60; }
on_joiner e2e_tap_until 10 Return refused || e2e_fail "an unknown code did not say so"
back_at_code() { titled "Join with a code" && e2e_shows_text_at "$glyphs" "$unknown" 100 60 "$E2E_WHITE"; }
on_joiner e2e_press_until 10 Escape back_at_code || e2e_fail "Escape did not go back to the code, kept"
on_joiner e2e_press_until 10 Escape on_online 1 || e2e_fail "Escape did not go back to Online"

# --- Games on this network: the host ---
on_joiner choose_online 2 "Games on this network"
found() { titled "Games on this network" && e2e_shows_text_at "$glyphs" "10.213.0.1" 100 60 "100 100 100"; }
on_joiner e2e_wait_for 10 found || e2e_fail "the host is not among the games on this network"
on_joiner e2e_press_until 10 Escape on_online 2 || e2e_fail "Escape did not go back to Online"

# --- Join by address where nobody is: the screen says what it waits for, and Escape gives up at
# once, back to the address to mend it ---
on_joiner choose_online 3 "Join by address"
on_joiner type_in 10.213.0.9
waits() { titled "Join by address" && says "connecting to 10.213.0.9:7355 ..." 60; }
on_joiner e2e_tap_until 10 Return waits || e2e_fail "the join does not say what it waits for"
gave_up=$(e2e_now)
back_at_address() {
    titled "Join by address" &&
        e2e_shows_centred_text "$glyphs" "HOST or HOST:PORT (7355 if none)" 80 "160 160 160"
}
on_joiner e2e_press_until 10 Escape back_at_address || e2e_fail "Escape did not give the join up"
took=$(e2e_elapsed "$gave_up" "$E2E_WAIT_HIT")
awk -v t="$took" 'BEGIN { exit !(t < 3) }' || e2e_fail "giving up took $took s"
on_joiner e2e_press_until 10 Escape on_online 3 || e2e_fail "Escape did not go back to Online"

# --- Join by address, no port: joined; the host's Escape closes its room ---
join_by_address() {
    on_joiner choose_online 3 "Join by address"
    on_joiner type_in 10.213.0.1
    local asked
    asked=$(e2e_now)
    on_joiner e2e_tap_until 10 Return online_menu_says "you play blue, player 2" \
        "joined to 10.213.0.1:7355" || e2e_fail "the joiner's menu does not say it joined ($1)"
    e2e_log "joined ($1) within $(e2e_elapsed "$asked" "$E2E_WAIT_HIT") s of Return"
    on_host e2e_wait_for 10 says "player 2 is here, from 10.213.0.1" 190 ||
        on_host e2e_wait_for 5 says "player 2 has joined" 190 ||
        e2e_fail "the host's menu does not say a player joined ($1)"
}
join_by_address "first"
on_host e2e_press_until 10 Escape on_online 0 || e2e_fail "Escape did not take the host back to Online"
on_joiner e2e_wait_for 10 on_online 3 "player 1 ended the game" ||
    e2e_fail "the joiner did not come back to Online when the host left"
room_closed() { grep -q "room $code closed" "$E2E_TMP/lobby.log"; }
e2e_wait_for 5 room_closed || e2e_fail "the host's room is still open: $(cat "$E2E_TMP/lobby.log")"

# --- Again, and a match; the host dies in it ---
on_host choose_online 0 Pellmarsh
on_host e2e_wait_for 10 says "waiting for a player on port 7355" 190 || e2e_fail "the host does not host again"
join_by_address "again"
on_host e2e_wait_for 10 e2e_on_menu 0 || e2e_fail "the host's menu is not at rest"
on_host e2e_start_match "on the host"
on_joiner e2e_wait_for 10 e2e_on_match || e2e_fail "START on the host started no match on the joiner"
kill -9 "$E2E_GAME_PID"
killed=$(e2e_now)
wait "$E2E_GAME_PID" 2>/dev/null
# From here the joiner is the game whose end the harness watches.
E2E_GAME_PID=$join_pid
join_pid=""
on_joiner e2e_wait_for 12 on_online 3 "the connection to player 1 was lost" ||
    e2e_fail "the joiner did not come back to Online when the connection was lost"
took=$(e2e_elapsed "$killed" "$E2E_WAIT_HIT")
e2e_log "the joiner was back on Online $took s after the host died"
awk -v t="$took" 'BEGIN { exit !(t <= 8) }' || e2e_fail "the joiner took $took s to come back"

# --- Exit on the menu of a game online ends the program, as the title menu's does ---
on_joiner choose_online 0 Pellmarsh
on_joiner e2e_wait_for 10 says "waiting for a player on port 7355" 190 || e2e_fail "the joiner does not host"
on_joiner e2e_press_until 10 Up e2e_on_list 2 || e2e_fail "Up did not reach Exit"
on_joiner e2e_key space
e2e_wait_exit 10 || e2e_fail "Exit did not end the game with status 0 (status $E2E_EXIT_STATUS)"
e2e_log "ok"
