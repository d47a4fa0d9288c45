#!/usr/bin/env bash
# Processor time of the real game over wall time, in percent of one core, over SECONDS of the
# title menu and SECONDS of a match, with --low-cpu and without it; then the tick count of the
# loop that waits, over TICK_SECONDS. Runs on an X display of its own.
#   bench/low_cpu.sh BUILD [SECONDS] [TICK_SECONDS]
# Prints "low_cpu_percent P", "busy_loop_percent P" and "low_cpu_ticks N (expected E)" last.
set -u
build=$(cd "${1:?usage: bench/low_cpu.sh BUILD [SECONDS] [TICK_SECONDS]}" && pwd)
seconds=${2:-10}
tick_seconds=${3:-20}
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
# shellcheck source=cpu_share.sh
source "$(dirname "$0")/cpu_share.sh"
game=$build/pellmarsh
ticker=$build/tools/pellmarsh_tick_rate

e2e_init
e2e_start_xvfb
# Measured at the priority a player runs it at.
export E2E_NICE=0

cpu_percent_with "$game" "$seconds" --low-cpu
low_menu=$MENU low_match=$MATCH low=$BOTH
cpu_percent_with "$game" "$seconds"
busy_menu=$MENU busy_match=$MATCH busy=$BOTH
echo "title menu: $low_menu % with --low-cpu, $busy_menu % without"
echo "match:      $low_match % with --low-cpu, $busy_match % without"

ticks=$(cd "$E2E_TMP" && "$ticker" "$tick_seconds" --low-cpu 2>/dev/null) ||
    e2e_fail "the tick counter failed: $ticks"
echo "$ticks"
updates=$(sed -n 's/.*updates \([0-9]*\), pending left \([0-9]*\).*/\1 \2/p' <<<"$ticks" |
    awk '{ print $1 + $2 }')
echo "low_cpu_percent $low"
echo "busy_loop_percent $busy"
echo "low_cpu_ticks $updates (expected $((45 * tick_seconds)))"
