# shellcheck shell=bash
# The processor share of the game the harness started ($E2E_GAME_PID), from its own accounting:
# user and system time of every thread, over wall time. Sourced by the benchmarks' scripts, after
# tests/e2e/lib.sh.

# Processor time the game has used so far, in clock ticks.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$E2E_GAME_PID/stat"
}

# Prints the percent of one core the game uses over the next SECONDS.
cpu_percent_over() {
    local c0 c1 t0 t1
    c0=$(cpu_ticks)
    t0=$(e2e_now)
    sleep "$1"
    c1=$(cpu_ticks)
    t1=$(e2e_now)
    awk -v c="$((c1 - c0))" -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" \
        'BEGIN { printf "%.1f\n", 100 * c / hz / (t1 - t0) }'
}

# Starts GAME with OPTIONS and sets MENU and MATCH to the percent of one core it uses over SECONDS
# of the title menu and SECONDS of a match, and BOTH to their mean; the game is quit from the menu.
# shellcheck disable=SC2034 # MENU, MATCH and BOTH are read by the scripts that source this file
cpu_percent_with() {
    local game=$1 seconds=$2
    shift 2
    e2e_start_game "$game" "" "$@"
    e2e_wait_for 20 e2e_on_menu || e2e_fail "no title menu with '$*'"
    MENU=$(cpu_percent_over "$seconds")
    e2e_start_match "with '$*'"
    MATCH=$(cpu_percent_over "$seconds")
    e2e_press_until 10 Escape e2e_on_menu || e2e_fail "no way back to the menu with '$*'"
    e2e_quit_from_menu
    BOTH=$(awk -v a="$MENU" -v b="$MATCH" 'BEGIN { printf "%.1f\n", (a + b) / 2 }')
}
