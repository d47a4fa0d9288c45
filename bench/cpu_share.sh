# shellcheck shell=bash
# The processor share of the game the harness started ($E2E_GAME_PID), from its own accounting:
# user and system time of every thread, over wall time. Sourced by the benchmarks' scripts.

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
