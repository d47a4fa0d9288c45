#!/usr/bin/env bash
# make bench: every figure against its baseline, on an X display of its own, ending with one
# "name value" line per figure for scripts to read.
#   bench/run.sh BUILD      (BUILD: the build folder, relative to the repository root or absolute)
# Knobs for a quicker or steadier run: FRAME_ROUNDS, FRAME_WINDOW (seconds), STARTUP_ROUNDS, ONLINE_MATCHES, EXPORT_ROUNDS,
# LOW_CPU_WINDOW and LOW_CPU_TICK_SECONDS (seconds), SWITCHES, LOBBY_ROOMS, LOBBY_LOOKUPS,
# LOBBY_MATCHES, LOBBY_RELAY_SECONDS.
set -euo pipefail

cd "$(dirname "$0")/.."
build="${1:?usage: bench/run.sh BUILD}"
bin="$build/bench"
for exe in bench/pellmarsh_bench_match bench/pellmarsh_bench_frame_rate \
           bench/pellmarsh_bench_startup bench/pellmarsh_bench_startup_game \
           bench/pellmarsh_bench_startup_bare bench/pellmarsh_bench_paced_copy \
           bench/pellmarsh_bench_display_switch bench/pellmarsh_bench_lobby pellmarsh \
           src/lobby/pellmarsh-lobby tools/pellmarsh_tick_rate tools/pellmarsh_netsim; do
    [ -x "$build/$exe" ] || { echo "bench: $build/$exe is missing; build $build first" >&2; exit 1; }
done

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "bench: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# Without a sound card Allegro's ALSA probe complains on stderr at every start; keep it aside.
log="$work/probes.log"
summary="$work/summary"

echo "== match tick and frame (CPU time, Google Benchmark)"
"$bin/pellmarsh_bench_match" --benchmark_min_time=0.2 --benchmark_color=false \
    | tee "$work/match.out"
grep -E '^(tick_ns|record_tick_ns|rollback_8_ns|frame_draw_ns|computer_tick_ns) ' "$work/match.out" >>"$summary"

echo "== online play between two simulated machines: waits and rollbacks by round trip, bytes a second"
"$build/tools/pellmarsh_netsim" --figures --matches "${ONLINE_MATCHES:-20}" | tee "$work/online.out"
grep -E '^online_' "$work/online.out" >>"$summary"

echo "== the lobby on loopback: rooms and memory, code look-ups, relayed matches"
"$bin/pellmarsh_bench_lobby" "$build/src/lobby/pellmarsh-lobby" "${LOBBY_ROOMS:-100000}" \
    "${LOBBY_LOOKUPS:-100000}" "${LOBBY_MATCHES:-1000}" "${LOBBY_RELAY_SECONDS:-5}" \
    | tee "$work/lobby.out" || { echo "bench: lobby probe failed" >&2; exit 1; }
grep -E '^lobby_' "$work/lobby.out" >>"$summary"

echo "== frame rate: live match in run_screen against a bare stretch_blit loop"
"$bin/pellmarsh_bench_frame_rate" "${FRAME_ROUNDS:-40}" "${FRAME_WINDOW:-0.3}" 2>>"$log" \
    | tee "$work/frame.out" || { echo "bench: frame-rate probe failed:" >&2; tail -20 "$log" >&2; exit 1; }
grep -E '^frame_rate_ratio ' "$work/frame.out" >>"$summary"

echo "== start-up to first frame, and peak memory: game against a bare Allegro program"
"$bin/pellmarsh_bench_startup" "$bin/pellmarsh_bench_startup_game" \
    "$bin/pellmarsh_bench_startup_bare" "$log" "${STARTUP_ROUNDS:-25}" \
    | tee "$work/startup.out" || { tail -20 "$log" >&2; exit 1; }
grep -E '^(startup_ratio|rss_extra_mb) ' "$work/startup.out" >>"$summary"

echo "== processor use of the game on the title menu and in a match, with --low-cpu and without"
bench/low_cpu.sh "$build" "${LOW_CPU_WINDOW:-10}" "${LOW_CPU_TICK_SECONDS:-20}" 2>>"$log" \
    | tee "$work/low_cpu.out" || { echo "bench: low-cpu probe failed:" >&2; tail -20 "$log" >&2; exit 1; }
grep -E '^(low_cpu_percent|busy_loop_percent|low_cpu_ticks) ' "$work/low_cpu.out" >>"$summary"

echo "== full screen on a 1920x1080 desktop: the 4x picture's frame rate, --low-cpu, F11"
bench/full_screen.sh "$build" "${FRAME_ROUNDS:-40}" "${FRAME_WINDOW:-0.3}" "${LOW_CPU_WINDOW:-10}" \
    "${SWITCHES:-10}" 2>>"$log" | tee "$work/full_screen.out" ||
    { echo "bench: full-screen probe failed:" >&2; tail -20 "$log" >&2; exit 1; }
grep -E '^(frame_rate_ratio_4x|low_cpu_percent_4x|bare_paced_percent_4x|switch_ms) ' \
    "$work/full_screen.out" >>"$summary"

echo "== video export of a 30-second match (seconds, median of ${EXPORT_ROUNDS:-3}), with no display"
replay=tests/data/replays/two_people.replay
for scale in 2 4; do
    for format in mp4 webm; do
        times=()
        for _ in $(seq "${EXPORT_ROUNDS:-3}"); do
            start=$(date +%s.%N)
            env -u DISPLAY "$build/pellmarsh" --replay "$replay" --scale=$scale \
                "--export=$work/clip.$format" 2>>"$log" ||
                { echo "bench: export failed:" >&2; tail -5 "$log" >&2; exit 1; }
            times+=("$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')")
        done
        median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (${#times[@]} + 1) / 2 ))p")
        size=$(stat -c %s "$work/clip.$format")
        printf 'export_s_%s_%dx %.2f\nexport_kb_%s_%dx %d\n' "$format" "$scale" "$median" \
            "$format" "$scale" $((size / 1024)) | tee -a "$summary"
    done
done

echo "== summary (targets: frame_rate_ratio >= 0.96, startup_ratio <= 1.15, tick_ns < 1000," \
     "record_tick_ns < 1000, rollback_8_ns < 50000, computer_tick_ns < 20000," \
     "frame_draw_ns < 40000, online_ticks_waited_100ms = 0, online_unfinished_300ms_10pct = 0," \
     "online_bytes_per_second <= 4000, rss_extra_mb <= 8," \
     "low_cpu_percent <= 10 beside busy_loop_percent, low_cpu_ticks within 1 of the expected," \
     "frame_rate_ratio_4x >= 0.96, low_cpu_percent_4x <= 15 beside bare_paced_percent_4x," \
     "switch_ms <= 250, export_s_mp4_2x and export_s_webm_2x <= 3," \
     "lobby_rooms = 100000 in lobby_rooms_mb <= 64, lobby_lookups_per_second >= 20000," \
     "lobby_relay_matches = 1000 with lobby_relay_p99_ms <= 1)"
for name in frame_rate_ratio startup_ratio tick_ns record_tick_ns rollback_8_ns online_ticks_waited_100ms \
            online_deepest_rollback_100ms online_unfinished_300ms_10pct online_bytes_per_second \
            computer_tick_ns frame_draw_ns rss_extra_mb \
            low_cpu_percent busy_loop_percent low_cpu_ticks frame_rate_ratio_4x low_cpu_percent_4x \
            bare_paced_percent_4x switch_ms export_s_mp4_2x export_s_webm_2x export_s_mp4_4x \
            export_s_webm_4x export_kb_mp4_2x export_kb_webm_2x export_kb_mp4_4x export_kb_webm_4x \
            lobby_rooms lobby_rooms_mb lobby_lookups_per_second lobby_relay_matches \
            lobby_relay_p99_ms lobby_relay_lost_percent lobby_relay_cpu_percent; do
    grep -E "^$name " "$summary"
done
