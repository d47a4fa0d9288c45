#!/usr/bin/env bash
# Ctrl+C and its kin on the real program. SIGNAL (INT, TERM or HUP), sent at a moment of the
# game, must end it within a second, killed by that signal as its parent sees it, with nothing
# else on stderr and nothing of its session left running.
#   signals.sh GAME SLOW_OPEN_LIBRARY SIGNAL [ROUNDS]
# sends SIGNAL inside the graphics library's start, while the game looks for pads, while the
# assets load, on the intro card, the title menu, the instructions page, in a match and at a
# random moment, each in ROUNDS rounds (default 2), since the faults this guards against came in
# some tries and not others. A signal in start-up, before the display opens, must end the game
# before any window shows. The rounds go through the set-ups a muted full screen; a window with
# sound and the waiting loop (--low-cpu); a window with sound; full screen with sound and the
# waiting loop.
#   signals.sh GAME SLOW_OPEN_LIBRARY SIGNAL final_scores
# sends SIGNAL on the final scores, half a minute into a match, in the waiting loop that costs the
# machine little, and
#   signals.sh GAME SLOW_OPEN_LIBRARY final_scores
# does that for all three signals at once, each game on a display of its own.
set -u
source "$(dirname "$0")/lib.sh"
usage="usage: signals.sh GAME SLOW_OPEN_LIBRARY SIGNAL|final_scores [ROUNDS|final_scores]"
game=${1:?$usage}
slow_open=${2:?$usage}
sig=${3:?$usage}
rounds=${4:-2}
END_SECONDS=1
SETUPS=(--mute "--window --low-cpu" --window --low-cpu)
MOMENTS=(library pads loading intro menu instructions match random)
# The moments of start-up, each held up in the opens of some files (the assets by default) by
# SLOW_OPEN_LIBRARY for up to SLOW_SECONDS each; the signal ends the wait it comes in. The long
# waits leave a loaded machine all the time it needs to send the signal.
declare -A SLOWED=([library]=/modules.lst [pads]=/dev/input/js [loading]="")
declare -A SLOW_SECONDS=([library]=10 [pads]=10 [loading]=0.1)

if [ "$sig" = final_scores ]; then
    children=()
    # Background jobs of a script ignore SIGINT: pass a stop of this script on as SIGTERM.
    trap 'kill "${children[@]}" 2>/dev/null; exit 130' INT TERM
    for sig in INT TERM HUP; do
        E2E_ARTIFACTS=${E2E_ARTIFACTS:+$E2E_ARTIFACTS/$sig} \
            bash "$0" "$game" "$slow_open" "$sig" final_scores &
        children+=($!)
    done
    status=0
    for child in "${children[@]}"; do
        wait "$child" || status=1
    done
    exit "$status"
fi
case $sig in
INT) number=2 final_setup="--low-cpu --mute" ;;
TERM) number=15 final_setup="--low-cpu --window" ;;
HUP) number=1 final_setup="--low-cpu" ;;
*) e2e_fail "$usage" ;;
esac
game=$(cd "$(dirname "$game")" && pwd)/$(basename "$game")

e2e_init
e2e_start_xvfb
# Sound through ALSA into nothing: the sound system runs, and has to shut down, as with a card.
# With no card ALSA still complains about its mixer on stderr, which is no concern here.
home=$E2E_TMP/home
e2e_sound_home "$home"

# Starts the game with OPTIONS (and environment settings NAME=VALUE before them) in a session of
# its own, with SIGINT at its default action as from a terminal (bash ignores it in a script's
# background job), at normal priority: the time it takes to end is measured. A window is waited
# for and given the keyboard, unless $in_start_up says the signal is to come before it shows.
in_start_up=""
start() {
    local settings=()
    while [[ ${1:-} == *=* ]]; do
        settings+=("$1")
        shift
    done
    E2E_NICE=0 e2e_start_game /usr/bin/env "$home" --default-signal=INT "${settings[@]}" \
        setsid "$game" "$@"
    if [ -z "$in_start_up" ] && [[ " $* " == *" --window "* ]]; then
        e2e_find_window 20
        # No window manager here: the keys go where the focus is put.
        xdotool windowfocus "$E2E_WINDOW" 2>/dev/null
    else
        E2E_WINDOW=""
    fi
}

# Prints game OPTIONS as words: "window, sound, waiting loop".
describe() {
    local where="full screen" sound=sound loop="default loop" option
    for option; do
        case $option in
        --window) where=window ;;
        --mute) sound=muted ;;
        --low-cpu) loop="waiting loop" ;;
        esac
    done
    echo "$where, $sound, $loop"
}

# Prints the processes of session SID, one "PID NAME" a line.
session_members() {
    local f stat
    for f in /proc/[0-9]*/stat; do
        read -r stat 2>/dev/null <"$f" || continue
        # After the name in parentheses: state, parent, group, session.
        read -r _ _ _ session _ <<<"${stat##*) }"
        [ "$session" = "$1" ] && echo "${f//[^0-9]/} ${stat#*(}"
    done | cut -d')' -f1
}

# Waits until the game has begun to open N of the files that SLOW_OPEN_LIBRARY holds up, WHAT
# they are.
wait_opened() {
    local n=$1 what=$2 deadline
    deadline=$(e2e_deadline 15)
    until [ -e "$E2E_TMP/opened" ] && [ "$(wc -l <"$E2E_TMP/opened")" -ge "$n" ]; do
        e2e_game_running || e2e_fail "the game ended before it opened $what"
        [ "$(e2e_clock)" -ge "$deadline" ] && e2e_fail "the game opened no $what within 15 s"
        sleep 0.02
    done
}

# The moments: each returns once the game has reached it.
# Allegro reads its list of modules in allegro_init, which comes before any display.
reach_library() {
    wait_opened 1 "list of Allegro's modules"
}
reach_pads() {
    wait_opened 1 "pad device"
}
reach_loading() {
    # Three files into about 25, each made 0.1 s slower: some 2 s of loading still ahead.
    wait_opened 3 assets
}
reach_intro() {
    e2e_wait_for 15 e2e_on_intro || e2e_fail "no intro card"
}
reach_menu() {
    E2E_POLL=0 e2e_press_until 15 x e2e_on_menu 0 || e2e_fail "no title menu"
}
reach_instructions() {
    reach_menu
    e2e_open_instructions
}
reach_match() {
    reach_menu
    e2e_start_match
}
reach_final_scores() {
    reach_match
    E2E_POLL=1 e2e_wait_for 45 e2e_on_final_scores || e2e_fail "no final scores"
}
# Anywhere from start-up to the title menu; the moment is logged to replay a failure.
reach_random() {
    delay=$(awk -v r="$RANDOM" 'BEGIN { printf "%.2f", r % 400 / 100 }')
    sleep "$delay"
}

# map_watch.py notes every window mapped on the display in $E2E_TMP/mapped, from the first
# moment of start-up on. It ends with the display, and after an hour at most.
watcher=""
syncs=0
watch_maps() {
    local deadline
    [ -n "$watcher" ] && return
    : >"$E2E_TMP/mapped"
    "$(dirname "$0")/map_watch.py" 3600 >"$E2E_TMP/mapped" 2>"$E2E_TMP/map_watch.log" &
    watcher=$!
    deadline=$(e2e_deadline 10)
    until grep -q '^ready' "$E2E_TMP/mapped"; do
        kill -0 "$watcher" 2>/dev/null || e2e_fail "map_watch.py stopped: $(tail -3 "$E2E_TMP/map_watch.log")"
        [ "$(e2e_clock)" -ge "$deadline" ] && e2e_fail "map_watch.py did not start within 10 s"
        sleep 0.05
    done
}

# Sets $maps to how many windows have been mapped on the display until now, as map_watch.py has
# them once it has caught up with this moment.
maps=0
count_maps() {
    local deadline
    syncs=$((syncs + 1))
    xprop -root -f PELLMARSH_MAP_SYNC 32c -set PELLMARSH_MAP_SYNC "$syncs" ||
        e2e_fail "xprop could not set a property on the root window"
    deadline=$(e2e_deadline 10)
    until [ "$(grep -c '^sync' "$E2E_TMP/mapped")" -ge "$syncs" ]; do
        kill -0 "$watcher" 2>/dev/null || e2e_fail "map_watch.py stopped: $(tail -3 "$E2E_TMP/map_watch.log")"
        [ "$(e2e_clock)" -ge "$deadline" ] && e2e_fail "map_watch.py did not catch up within 10 s"
        sleep 0.02
    done
    maps=$(awk -v k="$syncs" '/^sync/ && ++s == k { exit } /^mapped/ { n++ } END { print n + 0 }' \
        "$E2E_TMP/mapped")
}

# Runs MOMENT with the options SETUP: starts the game, waits for the moment, sends the signal and
# checks how the game ends.
try() {
    local moment=$1 setup=$2 what options=() took rc left unexpected
    local maps_at_start shown_before=0
    in_start_up=""
    [ -n "${SLOWED[$moment]+set}" ] && in_start_up=1
    # Loading is of sound: never muted there.
    [ "$moment" = loading ] && setup=${setup/--mute/}
    read -ra options <<<"$setup"
    what="SIG$sig $moment ($(describe "${options[@]}"))"
    if [ -n "$in_start_up" ]; then
        rm -f "$E2E_TMP/opened"
        watch_maps
        count_maps
        maps_at_start=$maps
        local slowed=()
        [ -n "${SLOWED[$moment]}" ] && slowed=(SLOW_OPEN_PATHS="${SLOWED[$moment]}")
        start LD_PRELOAD="$slow_open" SLOW_OPEN_LOG="$E2E_TMP/opened" "${slowed[@]}" \
            SLOW_OPEN_SECONDS="${SLOW_SECONDS[$moment]}" \
            ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 "${options[@]}"
    else
        start "${options[@]}"
    fi
    "reach_$moment"
    [ "$moment" = random ] && what+=" $delay s after start"
    if [ -n "$in_start_up" ]; then
        count_maps
        shown_before=$((maps - maps_at_start))
    fi
    local pid=$E2E_GAME_PID
    took=$("$(dirname "$0")/stop_watch.py" "$pid" "$END_SECONDS" signal "$sig") ||
        e2e_fail "$what: the game is ${took:-not watched}"
    # Bash's note of a job ended by a signal ("Interrupt") is what is expected here.
    e2e_wait_exit 5 2>/dev/null
    rc=$?
    [ "$rc" -eq $((128 + number)) ] ||
        e2e_fail "$what: exit status $rc, not killed by SIG$sig ($((128 + number)))"
    unexpected=$(grep -v '^ALSA lib ' "$E2E_GAME_STDERR" | head -c 600)
    [ -z "$unexpected" ] || e2e_fail "$what: stderr holds $unexpected"
    left=$(session_members "$pid")
    [ -z "$left" ] || e2e_fail "$what: still running in its session: $left"
    if [ -n "$in_start_up" ]; then
        # A start-up that opens its display before this moment has no "before" to keep to.
        count_maps
        if [ "$shown_before" -gt 0 ]; then
            e2e_log "$what: the display was open before the signal; no window to keep away"
        elif [ "$maps" -gt "$maps_at_start" ]; then
            e2e_fail "$what: a window showed after the signal: $(grep '^mapped' "$E2E_TMP/mapped" | tail -1)"
        fi
    fi
    e2e_log "$what: ended in $took s"
}

if [ "$rounds" = final_scores ]; then
    try final_scores "$final_setup"
    exit 0
fi
for ((round = 0; round < rounds; round++)); do
    for moment in "${MOMENTS[@]}"; do
        try "$moment" "${SETUPS[round % ${#SETUPS[@]}]}"
    done
done
