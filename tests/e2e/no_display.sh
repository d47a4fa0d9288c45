#!/usr/bin/env bash
# shellcheck disable=SC2015 # "A && B || e2e_fail": the failure is meant to follow either check
# Without an X display the program says so in one line on stderr and exits with status 1.
#   no_display.sh GAME_BINARY
set -u
source "$(dirname "$0")/lib.sh"
game=${1:?usage: no_display.sh GAME_BINARY}

e2e_init
unset DISPLAY
e2e_start_game "$game"
e2e_wait_exit 10
status=$?
[ "$status" -eq 1 ] || e2e_fail "exit status $status without a display, expected 1"
lines=$(wc -l <"$E2E_GAME_STDERR")
[ "$lines" -eq 1 ] && [ -n "$(tr -d '[:space:]' <"$E2E_GAME_STDERR")" ] ||
    e2e_fail "expected one line on stderr, got $lines: $(head -5 "$E2E_GAME_STDERR")"
e2e_log "stderr: $(cat "$E2E_GAME_STDERR")"
