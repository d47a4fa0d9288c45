#!/usr/bin/env bash
# Runs the tick counter (tools/tick_rate) on a display of its own.
# Usage: tick_rate.sh TICK_RATE_BINARY [SECONDS [GAME OPTIONS]]
set -u
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_xvfb
make_workdir "$E2E_TMP/work"
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
(cd "$E2E_TMP/work" && HOME=$E2E_TMP "$bin" "${2:-20}" "${@:3}") 2>"$E2E_TMP/stderr.log"
rc=$?
[ "$rc" -eq 0 ] || e2e_fail "status $rc; stderr: $(grep -v '^ALSA' "$E2E_TMP/stderr.log" | tail -5)"
