# shellcheck shell=bash
# Drives the real pellmarsh program on a private Xvfb display, for end-to-end tests and scripts.
#
#   source tests/e2e/lib.sh
#   e2e_init                      # temp folder, clean-up on exit
#   e2e_start_xvfb
#   e2e_start_game build/pellmarsh
#   e2e_wait_for 10 e2e_field_is 5 52 "100 100 100"   # polls grabs until it holds
#
# Field pixels are the game's 320x240 coordinates; the display doubles them, so field pixel
# (x, y) covers display pixels (2x..2x+1, 2y..2y+1). Colours are written "R G B", 0..255.
# Nothing here sleeps before an assertion: every check polls against a deadline, so a loaded
# machine only makes a test slower, not wrong.

E2E_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_REPO_ROOT=${E2E_REPO_ROOT:-$(cd "$E2E_LIB_DIR/../.." && pwd)}
E2E_TMP=""
E2E_XVFB_PID=""
E2E_GAME_PID=""
E2E_GAME_STDOUT=""
E2E_GAME_STDERR=""
E2E_EXIT_STATUS=""
E2E_GRAB=""
E2E_HOLD=${E2E_HOLD:-0.15}
E2E_GRAB_COUNT=0

# Prints a message on stderr prefixed with the running script's name.
e2e_log() {
    echo "$(basename "$0"): $*" >&2
}

# Logs a failure, keeps the evidence (see e2e_cleanup) and exits with status 1.
e2e_fail() {
    e2e_log "FAIL: $*"
    E2E_FAILED=1
    exit 1
}

# Creates the temp folder ($E2E_TMP) and installs the clean-up trap; call once, first.
# Exits with 77 (a skip for ctest) when a tool that the harness needs is missing.
e2e_init() {
    local tool
    for tool in Xvfb xdotool import convert od awk; do
        if ! command -v "$tool" >/dev/null; then
            e2e_log "SKIP: $tool is not installed (make test-deps installs it)"
            exit 77
        fi
    done
    E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/pellmarsh-e2e.XXXXXX")
    E2E_FAILED=0
    trap e2e_cleanup EXIT
    trap 'exit 130' INT TERM
}

# Stops the game and Xvfb this script started, copies grabs to $E2E_ARTIFACTS on failure, removes $E2E_TMP.
e2e_cleanup() {
    local status=$?
    [ "$status" -ne 0 ] && E2E_FAILED=1
    e2e_stop_game
    if [ -n "$E2E_XVFB_PID" ]; then
        kill "$E2E_XVFB_PID" 2>/dev/null
        wait "$E2E_XVFB_PID" 2>/dev/null
        E2E_XVFB_PID=""
    fi
    if [ -n "$E2E_TMP" ] && [ -d "$E2E_TMP" ]; then
        if [ "${E2E_FAILED:-0}" -ne 0 ] && [ -n "${E2E_ARTIFACTS:-}" ]; then
            mkdir -p "$E2E_ARTIFACTS"
            local f
            for f in "$E2E_TMP"/*.rgb; do
                [ -e "$f" ] || continue
                convert -size 640x480 -depth 8 "rgb:$f" "$E2E_ARTIFACTS/$(basename "$f" .rgb).png"
            done
            cp "$E2E_TMP"/*.log "$E2E_ARTIFACTS"/ 2>/dev/null
            e2e_log "evidence kept in $E2E_ARTIFACTS"
        fi
        if [ "${E2E_FAILED:-0}" -ne 0 ] && [ -s "$E2E_GAME_STDERR" ]; then
            e2e_log "last lines of the game's stderr:"
            tail -5 "$E2E_GAME_STDERR" >&2
        fi
        rm -rf "$E2E_TMP"
    fi
    return "$status"
}

# Starts Xvfb on a free display (-displayfd), screen 640x480x24, and exports DISPLAY.
e2e_start_xvfb() {
    local fifo="$E2E_TMP/displayfd" n="" deadline
    : >"$fifo"
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$fifo" >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    deadline=$(($(date +%s) + 20))
    while [ -z "$n" ]; do
        n=$(tr -dc '0-9' <"$fifo")
        [ -n "$n" ] && break
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || e2e_fail "Xvfb did not start: $(tail -3 "$E2E_TMP/xvfb.log")"
        [ "$(date +%s)" -ge "$deadline" ] && e2e_fail "Xvfb gave no display number in 20 s"
        sleep 0.05
    done
    export DISPLAY=":$n"
}

# Starts BINARY from the repository root with HOME a fresh folder (or $2); sets $E2E_GAME_PID.
e2e_start_game() {
    local bin=$1 home=${2:-}
    [ -x "$bin" ] || e2e_fail "no game binary at $bin"
    bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
    if [ -z "$home" ]; then
        home="$E2E_TMP/home"
        mkdir -p "$home"
    fi
    E2E_GAME_STDOUT="$E2E_TMP/game-stdout.log"
    E2E_GAME_STDERR="$E2E_TMP/game-stderr.log"
    E2E_EXIT_STATUS=""
    (cd "$E2E_REPO_ROOT" && HOME="$home" exec "$bin") >"$E2E_GAME_STDOUT" 2>"$E2E_GAME_STDERR" &
    E2E_GAME_PID=$!
}

# True while the game started by e2e_start_game is still running.
e2e_game_running() {
    [ -n "$E2E_GAME_PID" ] && kill -0 "$E2E_GAME_PID" 2>/dev/null
}

# Waits up to SECONDS for the game to exit; returns its exit status (124 and a log line on timeout).
e2e_wait_exit() {
    local deadline
    deadline=$(e2e_deadline "${1:-10}")
    while e2e_game_running; do
        if [ "$(date +%s%N)" -ge "$deadline" ]; then
            e2e_log "game still running after ${1:-10} s"
            E2E_EXIT_STATUS=timeout
            return 124
        fi
        sleep 0.05
    done
    [ -z "$E2E_GAME_PID" ] && return "${E2E_EXIT_STATUS:-0}"
    wait "$E2E_GAME_PID"
    E2E_EXIT_STATUS=$?
    E2E_GAME_PID=""
    return "$E2E_EXIT_STATUS"
}

# Kills the game if it still runs (TERM, then KILL after 2 s).
e2e_stop_game() {
    [ -n "$E2E_GAME_PID" ] || return 0
    if e2e_game_running; then
        kill "$E2E_GAME_PID" 2>/dev/null
        for _ in $(seq 40); do
            e2e_game_running || break
            sleep 0.05
        done
        e2e_game_running && kill -9 "$E2E_GAME_PID" 2>/dev/null
    fi
    wait "$E2E_GAME_PID" 2>/dev/null
    E2E_GAME_PID=""
}

# Presses and releases each xdotool KEY in turn (Up, space, Escape, m, ...), each held $E2E_HOLD s.
e2e_key() {
    local k
    for k in "$@"; do
        e2e_keydown "$k"
        sleep "$E2E_HOLD"
        e2e_keyup "$k"
    done
}

# Holds KEY for SECONDS, then releases it.
e2e_hold() {
    e2e_keydown "$1"
    sleep "$2"
    e2e_keyup "$1"
}

# Puts KEY down (it stays down until e2e_keyup).
e2e_keydown() {
    xdotool keydown "$1" || e2e_fail "xdotool keydown $1"
}

# Releases KEY.
e2e_keyup() {
    xdotool keyup "$1" || e2e_fail "xdotool keyup $1"
}

# Clicks mouse BUTTON (default 1) at display pixel X Y (default 320 240), held 0.3 s so a poll sees it.
e2e_click() {
    local x=${1:-320} y=${2:-240} b=${3:-1}
    xdotool mousemove "$x" "$y" mousedown "$b" || e2e_fail "xdotool mousedown"
    sleep 0.3
    xdotool mouseup "$b" || e2e_fail "xdotool mouseup"
}

# Grabs the display as $E2E_TMP/NAME.rgb (default grab-N) and makes it the one pixels are read from.
# shellcheck disable=SC2120 # NAME is optional
e2e_grab() {
    E2E_GRAB_COUNT=$((E2E_GRAB_COUNT + 1))
    local name=${1:-grab-$E2E_GRAB_COUNT}
    E2E_GRAB="$E2E_TMP/$name"
    import -display "$DISPLAY" -window root -depth 8 "rgb:$E2E_GRAB.rgb" 2>>"$E2E_TMP/import.log" ||
        return 1
    # One line "R G B" per field pixel, row by row: the top left display pixel of each 2x2 block.
    od -An -v -tu1 -w6 "$E2E_GRAB.rgb" |
        awk 'int((NR - 1) / 320) % 2 == 0 { print $1, $2, $3 }' >"$E2E_GRAB.txt"
    # Only the last few grabs are kept, as evidence for a failure.
    rm -f "$E2E_TMP/grab-$((E2E_GRAB_COUNT - 3)).rgb" "$E2E_TMP/grab-$((E2E_GRAB_COUNT - 3)).txt"
}

# Writes the last grab to FILE as a PNG.
e2e_save_grab() {
    convert -size 640x480 -depth 8 "rgb:$E2E_GRAB.rgb" "$1"
}

# Prints "R G B" of field pixel X Y in the last grab.
e2e_field_pixel() {
    awk -v n=$(($2 * 320 + $1 + 1)) 'NR == n { print $1, $2, $3; exit }' "$E2E_GRAB.txt"
}

# Prints "R G B" of display pixel X Y of the last grab.
e2e_display_pixel() {
    od -An -v -tu1 -j $((($2 * 640 + $1) * 3)) -N3 "$E2E_GRAB.rgb" | awk '{ print $1, $2, $3 }'
}

# Prints how many field pixels of colour "R G B" lie in the box X0 Y0 X1 Y1 (inclusive) of the last grab.
e2e_count_colour() {
    awk -v c="$1" -v x0="$2" -v y0="$3" -v x1="$4" -v y1="$5" '
        BEGIN { split(c, k, " "); n = 0 }
        { i = NR - 1; x = i % 320; y = int(i / 320) }
        x >= x0 && x <= x1 && y >= y0 && y <= y1 && $1 == k[1] && $2 == k[2] && $3 == k[3] { n++ }
        END { print n }' "$E2E_GRAB.txt"
}

# Prints "XMIN YMIN XMAX YMAX" of the field pixels of colour "R G B" in box X0 Y0 X1 Y1, or nothing.
e2e_colour_extent() {
    awk -v c="$1" -v x0="$2" -v y0="$3" -v x1="$4" -v y1="$5" '
        BEGIN { split(c, k, " "); n = 0 }
        { i = NR - 1; x = i % 320; y = int(i / 320) }
        x >= x0 && x <= x1 && y >= y0 && y <= y1 && $1 == k[1] && $2 == k[2] && $3 == k[3] {
            if (!n || x < ax) ax = x; if (!n || x > bx) bx = x
            if (!n || y < ay) ay = y; if (!n || y > by) by = y
            n++
        }
        END { if (n) print ax, ay, bx, by }' "$E2E_GRAB.txt"
}

# True when field pixel X Y of the last grab has colour "R G B".
e2e_field_is() {
    [ "$(e2e_field_pixel "$1" "$2")" = "$3" ]
}

# Prints "X Y" (top left) of each 12x12 square outline of colour "R G B" in the last grab: a player.
e2e_find_squares() {
    awk -v c="$1" '
        BEGIN { split(c, k, " ") }
        { i = NR - 1; on[i % 320, int(i / 320)] = ($1 == k[1] && $2 == k[2] && $3 == k[3]) }
        END {
            for (y = 0; y + 12 < 240; y++) for (x = 0; x + 12 < 320; x++) {
                if (!on[x, y]) continue
                ok = 1
                for (j = 0; j <= 12 && ok; j++)
                    ok = on[x + j, y] && on[x + j, y + 12] && on[x, y + j] && on[x + 12, y + j]
                if (ok) print x, y
            }
        }' "$E2E_GRAB.txt"
}

# Grabs the display every ~0.1 s until COMMAND (run after each grab) succeeds; fails after SECONDS.
e2e_wait_for() {
    local seconds=$1
    shift
    local deadline
    deadline=$(e2e_deadline "$seconds")
    while :; do
        if e2e_grab "" && "$@"; then
            return 0
        fi
        [ "$(date +%s%N)" -ge "$deadline" ] && return 1
        if [ -n "$E2E_GAME_PID" ] && ! e2e_game_running; then
            e2e_log "game exited while waiting for: $*"
            return 1
        fi
        sleep 0.1
    done
}

# Prints the clock (date +%s%N) SECONDS (may be fractional) from now.
e2e_deadline() {
    awk -v now="$(date +%s%N)" -v s="$1" 'BEGIN { printf "%.0f\n", now + s * 1e9 }'
}

# Seconds since the epoch with milliseconds, for measuring durations.
e2e_now() {
    date +%s.%N | cut -c1-14
}

# Screens, recognised from the last grab by what a player sees on them.

# The intro card: "tovalune presents" in grey 100 at (4, 50) and nothing white.
e2e_on_intro() {
    [ "$(e2e_count_colour "100 100 100" 4 50 139 57)" -gt 40 ] &&
        [ "$(e2e_count_colour "255 255 255" 0 0 319 239)" -eq 0 ]
}

# The title menu at rest: "Pellmarsh" in white at the top and ENTRY (0 Start, 1 Instructions,
# 2 Exit; default 0) highlighted by a white box at (100, 60 + 12 * ENTRY).
e2e_on_menu() {
    local y=$((60 + 12 * ${1:-0}))
    [ "$(e2e_count_colour "255 255 255" 124 20 195 27)" -gt 40 ] &&
        [ "$(e2e_count_colour "255 255 255" 100 "$y" 139 $((y + 7)))" -gt 150 ] &&
        [ "$(e2e_count_colour "100 100 100" 100 "$y" 139 $((y + 7)))" -gt 30 ]
}

# The instructions page: white text rows between y 50 and 102, no title, no menu box.
e2e_on_instructions() {
    [ "$(e2e_count_colour "255 255 255" 0 20 319 27)" -eq 0 ] &&
        [ "$(e2e_count_colour "255 255 255" 0 50 319 57)" -gt 40 ] &&
        [ "$(e2e_count_colour "255 255 255" 0 95 319 102)" -gt 40 ] &&
        [ "$(e2e_count_colour "255 255 255" 0 103 319 239)" -eq 0 ]
}

# A match: the scoreboard at the top left, time in white, p1 in green, p2 in blue.
e2e_on_match() {
    [ "$(e2e_count_colour "255 255 255" 5 5 60 12)" -gt 20 ] &&
        [ "$(e2e_count_colour "0 255 0" 5 15 100 22)" -gt 20 ] &&
        [ "$(e2e_count_colour "0 0 255" 5 25 100 32)" -gt 20 ]
}

# The final scores: "your final scores were:" in white at y 25, the score lines at y 40 and 55.
e2e_on_final_scores() {
    [ "$(e2e_count_colour "255 255 255" 58 25 241 32)" -gt 60 ] &&
        [ "$(e2e_count_colour "0 255 0" 0 40 319 47)" -gt 40 ] &&
        [ "$(e2e_count_colour "0 0 255" 0 55 319 62)" -gt 40 ]
}
