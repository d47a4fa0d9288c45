#!/usr/bin/env bash
# Ctrl+C and its kin on the real program. SIGNAL (INT, TERM or HUP), sent at each moment of a
# table (while the assets load, on the intro card, the title menu, the instructions page, in a
# match, at a random moment, on the final scores), must end the game within a second, killed by
# that signal as its parent sees it, with nothing on stderr and nothing of its session left
# running. The faults this guards against came in some tries and not others, so each moment but
# the final scores runs in ROUNDS rounds (default 3) that cycle through three set-ups: a muted
# full screen, a window with sound, full screen with sound and the waiting loop (--low-cpu). The
# final scores, half a minute away, come once, in the waiting loop that costs the machine little.
#   signals.sh GAME SLOW_OPEN_LIBRARY SIGNAL [ROUNDS]
set -u
source "$(dirname "$0")/lib.sh"
usage="usage: signals.sh GAME SLOW_OPEN_LIBRARY SIGNAL [ROUNDS]"
game=${1:?$usage}
slow_open=${2:?$usage}
sig=${3:?$usage}
rounds=${4:-3}
END_SECONDS=1
SETUPS=(--mute --window --low-cpu "--low-cpu --mute" "--low-cpu --window")
MOMENTS=(loading intro menu instructions match random)
case $sig in
INT) number=2 final_setup=3 ;;
TERM) number=15 final_setup=4 ;;
HUP) number=1 final_setup=2 ;;
*) e2e_fail "$usage" ;;
esac
game=$(cd "$(dirname "$game")" && pwd)/$(basename "$game")

e2e_init
e2e_start_xvfb
# Sound through ALSA into nothing: the sound system runs, and has to shut down, as with a card.
# With no card ALSA still complains about its mixer on stderr, which is no concern here.
home=$E2E_TMP/home
mkdir -p "$home"
printf 'pcm.!default {\n    type file\n    slave.pcm "null"\n    file "/dev/null"\n    format "raw"\n}\n' \
    >"$home/.asoundrc"

# Starts the game with OPTIONS (and environment settings NAME=VALUE before them) in a session of
# its own, with SIGINT at its default action as from a terminal (bash ignores it in a script's
# background job), at normal priority: the time it takes to end is measured.
start() {
    local settings=()
    while [[ ${1:-} == *=* ]]; do
        settings+=("$1")
        shift
    done
    E2E_NICE=0 e2e_start_game /usr/bin/env "$home" --default-signal=INT "${settings[@]}" \
        setsid "$game" "$@"
    if [[ " $* " == *" --window "* ]]; then
        e2e_find_window 20
        # No window manager here: the keys go where the focus is put.
        xdotool windowfocus "$E2E_WINDOW" 2>/dev/null
    else
        E2E_WINDOW=""
    fi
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

# The moments: each returns once the game has reached it.
reach_loading() {
    local deadline
    deadline=$(e2e_deadline 15)
    # Three files into about 25, each made 0.1 s slower: some 2 s of loading still ahead.
    until [ -e "$E2E_TMP/opened" ] && [ "$(wc -l <"$E2E_TMP/opened")" -ge 3 ]; do
        e2e_game_running || e2e_fail "the game ended while loading"
        [ "$(e2e_clock)" -ge "$deadline" ] && e2e_fail "the game opened no assets within 15 s"
        sleep 0.02
    done
}
reach_intro() {
    e2e_wait_for 15 e2e_on_intro || e2e_fail "no intro card"
}
reach_menu() {
    E2E_POLL=0 e2e_press_until 15 x e2e_on_menu 0 || e2e_fail "no title menu"
}
reach_instructions() {
    reach_menu
    e2e_press_until 10 Down e2e_on_menu 1 || e2e_fail "Down did not move to INSTRUCTIONS"
    e2e_press_until 10 space e2e_menu_left_rest 1 || e2e_fail "Space on INSTRUCTIONS did nothing"
    e2e_wait_for 10 e2e_on_instructions || e2e_fail "no instructions page"
}
reach_match() {
    reach_menu
    e2e_press_until 10 space e2e_menu_left_rest || e2e_fail "Space on START did nothing"
    e2e_wait_for 10 e2e_on_match || e2e_fail "no match"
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

# Runs MOMENT with set-up SETUP (an index into SETUPS): starts the game, waits for the moment,
# sends the signal and checks how the game ends.
try() {
    local moment=$1 setup=${SETUPS[$2]} what options=() took rc left unexpected
    read -ra options <<<"$setup"
    what="SIG$sig $moment ($setup)"
    if [ "$moment" = loading ]; then
        # Loading is of sound, so never muted here.
        [ "$setup" = --mute ] && options=()
        rm -f "$E2E_TMP/opened"
        start LD_PRELOAD="$slow_open" SLOW_OPEN_LOG="$E2E_TMP/opened" \
            ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 "${options[@]}"
        what="SIG$sig $moment (${options[*]:-with sound})"
    else
        start "${options[@]}"
    fi
    "reach_$moment"
    [ "$moment" = random ] && what+=" $delay s after start"
    local pid=$E2E_GAME_PID
    took=$("$(dirname "$0")/stop_watch.py" "$pid" "$END_SECONDS" signal "$sig") ||
        e2e_fail "$what: the game is ${took:-not watched}"
    e2e_wait_exit 5
    rc=$?
    [ "$rc" -eq $((128 + number)) ] ||
        e2e_fail "$what: exit status $rc, not killed by SIG$sig ($((128 + number)))"
    unexpected=$(grep -v '^ALSA lib ' "$E2E_GAME_STDERR" | head -c 600)
    [ -z "$unexpected" ] || e2e_fail "$what: stderr holds $unexpected"
    left=$(session_members "$pid")
    [ -z "$left" ] || e2e_fail "$what: still running in its session: $left"
    e2e_log "$what: ended in $took s"
}

for ((round = 0; round < rounds; round++)); do
    for moment in "${MOMENTS[@]}"; do
        try "$moment" $((round % 3))
    done
done
try final_scores "$final_setup"
