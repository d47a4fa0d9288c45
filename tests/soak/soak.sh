#!/usr/bin/env bash
# Ten minutes (or SECONDS) of random play of the real program on a private Xvfb display: random
# keys of both players during matches, random moves and choices on the menus, Escape anywhere
# but on the title menu. If the program ends (Exit chosen, say) it is started again and counted.
# Reports crashes, resident memory at the start and the end, and the matches played; exits 1 if
# the program ever died of anything but its own way out.
# Usage: tests/soak/soak.sh BUILD [SECONDS]
set -u
BUILD=${1:?usage: soak.sh BUILD [SECONDS]}
DURATION=${2:-600}
source "$(dirname "$0")/../e2e/lib.sh"
GAME=$BUILD/pellmarsh

e2e_init
e2e_start_xvfb

PLAYER_KEYS=(Up Down Left Right space m w s a d y u)
runs=0 crashes=0 quits=0 matches=0 finished=0 actions=0
rss_first="" rss_run_start="" rss_last="" rss_max=0 screen="" previous=""

rss_of() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null
}

note_rss() {
    local r
    r=$(rss_of "$E2E_GAME_PID")
    [ -n "$r" ] || return 0
    [ -z "$rss_first" ] && rss_first=$r
    [ -z "$rss_run_start" ] && rss_run_start=$r
    rss_last=$r
    [ "$r" -gt "$rss_max" ] && rss_max=$r
    return 0
}

start() {
    runs=$((runs + 1))
    rss_run_start=""
    e2e_start_game "$GAME"
    e2e_wait_for 20 e2e_on_intro || e2e_log "run $runs: no intro seen"
}

# A program that ended: its own way out (status 0) is counted and the play goes on; anything
# else is a crash, with the last lines it wrote kept in the report.
ended() {
    e2e_wait_exit 5
    local rc=$?
    if [ "$rc" -eq 0 ]; then
        quits=$((quits + 1))
    else
        crashes=$((crashes + 1))
        e2e_log "run $runs ended with status $rc: $(grep -v '^ALSA' "$E2E_GAME_STDERR" | tail -3)"
    fi
    start
}

# The title menu whatever its state: the white title at the top.
on_any_menu() { [ "$(e2e_count_colour "255 255 255" 124 20 195 27)" -gt 40 ]; }

which_screen() {
    if ! e2e_grab; then
        echo unknown
    elif on_any_menu; then
        echo menu
    elif e2e_on_match; then
        echo match
    elif e2e_on_final_scores; then
        echo final_scores
    elif e2e_on_instructions; then
        echo instructions
    else
        echo other
    fi
}

pick() {
    local a=("$@")
    echo "${a[RANDOM % ${#a[@]}]}"
}

# Some of both players' keys held together for up to half a second.
play_match() {
    local n=$((1 + RANDOM % 4)) keys=() k
    for ((i = 0; i < n; i++)); do
        keys+=("$(pick "${PLAYER_KEYS[@]}")")
    done
    for k in "${keys[@]}"; do e2e_keydown "$k"; done
    sleep "0.$((RANDOM % 5))$((RANDOM % 10))"
    for k in "${keys[@]}"; do e2e_keyup "$k"; done
}

start
end_at=$(e2e_deadline "$DURATION")
while [ "$(e2e_clock)" -lt "$end_at" ]; do
    if ! e2e_game_running; then
        ended
        continue
    fi
    screen=$(which_screen)
    if [ "$screen" = match ] && [ "$previous" != match ]; then
        matches=$((matches + 1))
    fi
    if [ "$screen" = final_scores ] && [ "$previous" != final_scores ]; then
        finished=$((finished + 1))
    fi
    [ "$screen" != unknown ] && previous=$screen
    note_rss
    actions=$((actions + 1))
    case $screen in
    menu) e2e_key "$(pick Up Down Down space space)" ;;
    # Leaving a match is rare, so that most matches run to time-up.
    match) if [ $((RANDOM % 150)) -eq 0 ]; then e2e_key Escape; else play_match; fi ;;
    final_scores | instructions) e2e_key "$(pick space Escape)" ;;
    *) e2e_key "$(pick space x)" ;;
    esac
done

# Back to the title menu and out through Escape, as a player would: Escape leaves every other
# screen, and on the menu acts once any choice made on the way has finished blinking.
e2e_game_running || ended
note_rss
rc=timeout
for ((i = 0; i < 20; i++)); do
    if e2e_grab && on_any_menu; then
        sleep 1.5
        e2e_grab && on_any_menu || continue
        note_rss
        e2e_key Escape
        e2e_wait_exit 5
        rc=$?
        [ "$rc" -eq 124 ] || break
    else
        e2e_key Escape
        sleep 0.5
    fi
done
if [ "$rc" != 0 ]; then
    crashes=$((crashes + 1))
    e2e_log "the last run did not end cleanly through Escape on the title menu (status $rc)"
fi

echo "soak: $DURATION s, $actions actions, $runs program runs ($quits ended by choosing Exit)," \
    "$crashes crashes, $matches matches started, $finished played to time-up;" \
    "resident memory ${rss_first:-?} kB at the first run's start; the last run's ${rss_run_start:-?} kB" \
    "at its start and ${rss_last:-?} kB at the end; ${rss_max} kB at most"
[ "$crashes" -eq 0 ]
