#!/usr/bin/env bash
# Full screen on a 1920x1080 desktop under a window manager (openbox), on an X display of its own:
# the frame rate of a live match, whose picture is 4x there, against a bare loop copying the same
# picture; the processor use of the game with --low-cpu on the title menu and in a match, beside
# a bare program that copies the same picture 45 times a second; how long F11 takes.
#   bench/full_screen.sh BUILD [FRAME_ROUNDS [FRAME_WINDOW [SECONDS [SWITCHES]]]]
# Prints "frame_rate_ratio_4x R", "low_cpu_percent_4x P", "bare_paced_percent_4x P" and
# "switch_ms M" last.
set -u
build=$(cd "${1:?usage: bench/full_screen.sh BUILD [FRAME_ROUNDS [FRAME_WINDOW [SECONDS [SWITCHES]]]]}" && pwd)
rounds=${2:-40}
window=${3:-0.3}
seconds=${4:-10}
switches=${5:-10}
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
# shellcheck source=cpu_share.sh
source "$(dirname "$0")/cpu_share.sh"
game=$build/pellmarsh

e2e_init
E2E_SCREEN=1920x1080 e2e_start_xvfb
e2e_start_wm
# Measured at the priority a player runs it at; grabs read the 4x picture in the middle.
export E2E_NICE=0
E2E_PICTURE=1280x960+320+60

(cd "$E2E_REPO_ROOT" && "$build/bench/pellmarsh_bench_frame_rate" "$rounds" "$window") >"$E2E_TMP/frame.out" \
    2>>"$E2E_TMP/probes.log" || e2e_fail "the frame-rate probe failed: $(tail -5 "$E2E_TMP/probes.log")"
grep -v '^frame_rate_ratio ' "$E2E_TMP/frame.out"

cpu_percent_with "$game" "$seconds" --low-cpu
low=$BOTH
echo "--low-cpu full screen at 1920x1080: $MENU % on the title menu, $MATCH % in a match"
bare=$("$build/bench/pellmarsh_bench_paced_copy" "$seconds" 2>>"$E2E_TMP/probes.log") ||
    e2e_fail "the paced-copy probe failed: $(tail -5 "$E2E_TMP/probes.log")"
grep -v '^bare_paced_percent ' <<<"$bare"

(cd "$E2E_REPO_ROOT" && "$build/bench/pellmarsh_bench_display_switch" "$switches") >"$E2E_TMP/switch.out" \
    2>>"$E2E_TMP/probes.log" || e2e_fail "the switch probe failed: $(tail -5 "$E2E_TMP/switch.out")"
grep -v '^switch_ms ' "$E2E_TMP/switch.out"

echo "frame_rate_ratio_4x $(awk '$1 == "frame_rate_ratio" { print $2 }' "$E2E_TMP/frame.out")"
echo "low_cpu_percent_4x $low"
echo "bare_paced_percent_4x $(awk '$1 == "bare_paced_percent" { print $2 }' <<<"$bare")"
grep '^switch_ms ' "$E2E_TMP/switch.out"
