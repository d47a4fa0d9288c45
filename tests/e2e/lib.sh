# shellcheck shell=bash
# shellcheck disable=SC2034 # the E2E_* results are read by the scripts that source this file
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
E2E_WM_PID=""
E2E_WINDOW=""
E2E_GAME_PID=""
E2E_GAME_STDOUT=""
E2E_GAME_STDERR=""
E2E_EXIT_STATUS=""
E2E_GAME_ARGS=()
E2E_RESTARTS=0
E2E_GRAB=""
E2E_HOLD=${E2E_HOLD:-0.15}
E2E_PRESS_HOLD=${E2E_PRESS_HOLD:-2}
E2E_GRAB_COUNT=0
E2E_WAIT_MISS=""
E2E_WAIT_HIT=""

# The first deals of a run, written down once (tests/data/unseeded_deals.txt).
E2E_DEALS=${E2E_DEALS:-$E2E_REPO_ROOT/tests/data/unseeded_deals.txt}

# Prints the layout of match N of a run (from 1): "goal P X Y", "ball I X Y", "score S1 S2",
# "verdict p1|p2|draw". Fails if the written deals do not go that far.
e2e_deal() {
    local out
    out=$(awk -v n="$1" '$1 == "match" { m = $2; next } m == n' "$E2E_DEALS")
    [ -n "$out" ] || e2e_fail "no written deal for match $1 in $E2E_DEALS"
    echo "$out"
}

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
    # Evidence of an earlier run would mislead whoever reads the folder after this one.
    [ -n "${E2E_ARTIFACTS:-}" ] && rm -rf "$E2E_ARTIFACTS"
    trap e2e_cleanup EXIT
    trap 'exit 130' INT TERM
}

# Stops the game and Xvfb this script started, keeps the grabs and logs in $E2E_ARTIFACTS (as PNG)
# when the script failed, and removes $E2E_TMP.
e2e_cleanup() {
    local status=$?
    [ "$status" -ne 0 ] && E2E_FAILED=1
    e2e_stop_game
    if [ -n "$E2E_WM_PID" ]; then
        kill "$E2E_WM_PID" 2>/dev/null
        wait "$E2E_WM_PID" 2>/dev/null
        E2E_WM_PID=""
    fi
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

# Starts Xvfb on a free display (-displayfd), screen $E2E_SCREEN (default 640x480) at
# $E2E_DEPTH bits (default 24), and exports DISPLAY. With E2E_FBDIR set, Xvfb also keeps its
# frame buffer in that folder (as Xvfb_screen0, an XWD image), as a monitor would show it.
e2e_start_xvfb() {
    local fifo="$E2E_TMP/displayfd" n="" deadline want=${E2E_SCREEN:-640x480}
    : >"$fifo"
    # -noreset: the server would otherwise reset whenever its last client leaves (the readiness
    # probe below, a game that ended), and a client that connects during a reset is turned away.
    local fb=()
    [ -n "${E2E_FBDIR:-}" ] && fb=(-fbdir "$E2E_FBDIR")
    Xvfb -displayfd 3 -screen 0 "${want}x${E2E_DEPTH:-24}" "${fb[@]}" -nolisten tcp -noreset 3>"$fifo" \
        >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    deadline=$(($(date +%s) + 20))
    while [ -z "$n" ]; do
        n=$(tr -dc '0-9' <"$fifo")
        [ -n "$n" ] && break
        kill -0 "$E2E_XVFB_PID" 2>/dev/null ||
            e2e_fail "Xvfb did not start: $(tail -3 "$E2E_TMP/xvfb.log")"
        [ "$(date +%s)" -ge "$deadline" ] && e2e_fail "Xvfb gave no display number in 20 s"
        sleep 0.05
    done
    export DISPLAY=":$n"
    # The server has said it is ready; make sure that clients reach it and that it is the size
    # that every pixel coordinate here assumes.
    local size=""
    while [ "$size" != "${want/x/ }" ]; do
        size=$(xdotool getdisplaygeometry 2>/dev/null)
        [ "$size" = "${want/x/ }" ] && break
        kill -0 "$E2E_XVFB_PID" 2>/dev/null ||
            e2e_fail "Xvfb on $DISPLAY stopped: $(tail -3 "$E2E_TMP/xvfb.log")"
        [ "$(date +%s)" -ge "$deadline" ] && e2e_fail "no $want display at $DISPLAY (got '$size')"
        sleep 0.1
    done
}

# Starts openbox as the window manager of the private display and waits until it manages
# windows (it has set _NET_SUPPORTING_WM_CHECK on the root window). Skips (77) without openbox.
e2e_start_wm() {
    command -v openbox >/dev/null || {
        e2e_log "SKIP: openbox is not installed (make test-deps installs it)"
        exit 77
    }
    openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
    E2E_WM_PID=$!
    local deadline
    deadline=$(e2e_deadline 20)
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        kill -0 "$E2E_WM_PID" 2>/dev/null || e2e_fail "openbox stopped: $(tail -3 "$E2E_TMP/openbox.log")"
        [ "$(e2e_clock)" -ge "$deadline" ] && e2e_fail "openbox did not start within 20 s"
        sleep 0.1
    done
}

# Waits up to SECONDS for the game's window, mapped, and sets $E2E_WINDOW to its id. From then on
# e2e_grab grabs that window instead of the whole display.
e2e_find_window() {
    local deadline id
    deadline=$(e2e_deadline "$1")
    E2E_WINDOW=""
    while :; do
        id=$(xdotool search --onlyvisible --name '^Pellmarsh$' 2>/dev/null | head -1)
        [ -n "$id" ] && break
        e2e_game_running || e2e_fail "game exited before its window showed"
        [ "$(e2e_clock)" -ge "$deadline" ] && e2e_fail "no game window within $1 s"
        sleep 0.1
    done
    E2E_WINDOW=$id
}

# Prints "W H" of window ID.
e2e_window_size() {
    xwininfo -id "$1" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w, h }'
}

# Waits up to 5 s for the icon of $E2E_WINDOW to be the drawing of XPM, in the pixels the X server
# gives its colours; WHEN names the moment in a failure.
e2e_expect_own_icon() {
    local xpm=$1 when=$2 deadline differ
    deadline=$(e2e_deadline 5)
    until differ=$("$E2E_LIB_DIR/window_icon.py" "$E2E_WINDOW" "$xpm" 2>&1); do
        [ "$(e2e_clock)" -ge "$deadline" ] &&
            e2e_fail "$when: the window's icon is not the game's own ($differ pixels differ)"
        sleep 0.1
    done
}

# Prints whether the private Xvfb still runs and answers, for failure messages.
e2e_xvfb_state() {
    if [ -z "$E2E_XVFB_PID" ]; then
        echo "no Xvfb of this script's own"
    elif ! kill -0 "$E2E_XVFB_PID" 2>/dev/null; then
        echo "Xvfb on $DISPLAY has stopped"
    else
        echo "Xvfb on $DISPLAY runs, size $(xdotool getdisplaygeometry 2>&1)"
    fi
}

# Two machines of online play on this one: the host on the display e2e_start_xvfb gives
# ($host_display, home $host_home), the joiner on one of its own ($join_display, home
# $join_home). At exit the joiner's game ($join_pid) and whatever the script put in
# E2E_STOP_PIDS (its relay, its lobby) are stopped, then the joiner's display, then the rest as
# e2e_cleanup does.
e2e_two_machines() {
    e2e_start_xvfb
    host_display=$DISPLAY
    host_home="$E2E_TMP/host"
    join_home="$E2E_TMP/join"
    mkdir -p "$host_home" "$join_home"
    join_pid="" E2E_STOP_PIDS="" E2E_JOIN_XVFB=""
    trap 'status=$?; e2e_stop_two_machines; (exit $status); e2e_cleanup' EXIT
    e2e_start_joiner_display
    join_display=$E2E_JOIN_DISPLAY
}
e2e_stop_two_machines() {
    local pid
    for pid in $join_pid $E2E_STOP_PIDS $E2E_JOIN_XVFB; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
}

# The other machine of online play: an X display of its own, its number in $E2E_JOIN_DISPLAY and
# its server's pid in $E2E_JOIN_XVFB.
e2e_start_joiner_display() {
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$E2E_TMP/join-display" \
        2>"$E2E_TMP/xvfb-join.log" &
    E2E_JOIN_XVFB=$!
    for _ in $(seq 100); do
        [ -s "$E2E_TMP/join-display" ] && break
        sleep 0.1
    done
    [ -s "$E2E_TMP/join-display" ] || e2e_fail "the joiner's Xvfb did not start"
    E2E_JOIN_DISPLAY=":$(head -n1 "$E2E_TMP/join-display")"
}

# Starts GAME on the joiner's display with the folder HOME as its home, named NAME for its logs
# ($E2E_TMP/NAME-stdout.log and NAME-stderr.log), muted, with the options given; its pid in
# $E2E_JOIN_PID.
e2e_start_joiner() {
    local game=$1 home=$2 name=$3
    shift 3
    (cd "$E2E_REPO_ROOT" && DISPLAY=$E2E_JOIN_DISPLAY HOME=$home XDG_CONFIG_HOME=$home/.config \
        ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
        exec nice -n "${E2E_NICE:-10}" "$game" --mute "$@") >"$E2E_TMP/$name-stdout.log" \
        2>"$E2E_TMP/$name-stderr.log" &
    E2E_JOIN_PID=$!
}

# Starts BINARY from the repository root with HOME a fresh folder (or $2, if not empty) and the
# options that follow, niced by $E2E_NICE (default 10); sets $E2E_GAME_PID, the game's own process.
e2e_start_game() {
    local bin=$1 home=${2:-}
    local options=("${@:3}")
    [ -x "$bin" ] || e2e_fail "no game binary at $bin"
    bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
    if [ -z "$home" ]; then
        home="$E2E_TMP/home"
        mkdir -p "$home"
    fi
    E2E_GAME_STDOUT="$E2E_TMP/game-stdout.log"
    E2E_GAME_STDERR="$E2E_TMP/game-stderr.log"
    E2E_EXIT_STATUS=""
    # The game never sleeps between frames: left at normal priority it starves the harness's
    # own tools on a small machine. E2E_NICE=0 runs it at normal priority.
    # In a sanitizer build LeakSanitizer would report only ALSA's and Allegro's blocks at exit,
    # and then hang the program instead of letting it end.
    # The controls' file is looked for under the fresh HOME too, never in the caller's own.
    (cd "$E2E_REPO_ROOT" && HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
        exec nice -n "${E2E_NICE:-10}" "$bin" "${options[@]}") \
        >"$E2E_GAME_STDOUT" 2>"$E2E_GAME_STDERR" &
    E2E_GAME_PID=$!
    E2E_GAME_ARGS=("$1" "$home" "${options[@]}")
}

# Makes folder HOME a home whose ALSA default device writes everything played to FILE (default
# /dev/null), raw, through a null device that keeps no real time: the sound system runs, and has
# to shut down, as with a card.
e2e_sound_home() {
    local home=$1 file=${2:-/dev/null}
    mkdir -p "$home"
    cat >"$home/.asoundrc" <<EOF
pcm.!default {
    type file
    slave.pcm "null"
    file "$file"
    format "raw"
}
EOF
}

# True (and the game started again) when the game just died because the X server, though it
# answers, refused its connection: seen a few times on a heavily loaded machine, and about the
# machine rather than the game, whose own refusal without a display no_display.sh pins. Twice
# at most per script.
e2e_restart_if_turned_away() {
    [ "$E2E_RESTARTS" -lt 2 ] && [ "$E2E_EXIT_STATUS" = 1 ] && [ -n "$E2E_XVFB_PID" ] &&
        grep -q "cannot start the graphics library" "$E2E_GAME_STDERR" &&
        xdotool getdisplaygeometry >/dev/null 2>&1 || return 1
    E2E_RESTARTS=$((E2E_RESTARTS + 1))
    e2e_log "the X server on $DISPLAY turned the game away; starting it again"
    e2e_start_game "${E2E_GAME_ARGS[@]}"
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
        if [ "$(e2e_clock)" -ge "$deadline" ]; then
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

# Escape on the title menu: the game must end within SECONDS (default 10), with status 0. Escape
# is pressed again until the game is gone, since one press can be missed (see e2e_press_until).
# shellcheck disable=SC2120 # SECONDS is optional
e2e_quit_from_menu() {
    local deadline press_end
    deadline=$(e2e_deadline "${1:-10}")
    while e2e_game_running && [ "$(e2e_clock)" -lt "$deadline" ]; do
        e2e_keydown Escape
        press_end=$(e2e_deadline "$E2E_PRESS_HOLD")
        while e2e_game_running && [ "$(e2e_clock)" -lt "$press_end" ]; do
            sleep 0.05
        done
        e2e_keyup Escape
    done
    e2e_wait_exit 0
    local rc=$?
    [ "$rc" -eq 0 ] ||
        e2e_fail "exit status $rc after Escape on the title menu; stderr: $(tail -5 "$E2E_GAME_STDERR")"
}

# Kills the game if it still runs (TERM, then KILL after 2 s). Bash's note of a job ended by a
# signal would only clutter the log, hence the redirection.
e2e_stop_game() {
    e2e__stop_game 2>/dev/null
}

e2e__stop_game() {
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
        # One xdotool for the press, the hold and the release: a loaded machine adds no extra hold.
        xdotool keydown "$k" sleep "$E2E_HOLD" keyup "$k" || e2e_fail "xdotool key $k"
    done
}

# Presses KEY until COMMAND (run after each grab, as e2e_wait_for runs it) succeeds, then
# releases it; returns 1 after SECONDS or when the game exits. The game reads keys only in its
# logic ticks, and a loaded machine can hold a niced game back for longer than any fixed press,
# so each press lasts until the screen shows that the game saw it. Screens ignore a key that was
# already down when they opened until they see it up: a press not seen within $E2E_PRESS_HOLD s
# is released and made again. Only for keys whose effect shows that soon, so that a press the
# game did see is never made twice.
e2e_press_until() {
    local seconds=$1 key=$2 deadline
    shift 2
    deadline=$(e2e_deadline "$seconds")
    while :; do
        e2e_keydown "$key"
        if e2e_wait_for "$E2E_PRESS_HOLD" "$@"; then
            e2e_keyup "$key"
            return 0
        fi
        e2e_keyup "$key"
        e2e_game_running && [ "$(e2e_clock)" -lt "$deadline" ] || return 1
    done
}

# Taps KEY (down for $E2E_TAP s, default 0.3) until COMMAND (as for e2e_press_until) succeeds,
# giving each tap $E2E_PRESS_HOLD s to show; returns 1 after SECONDS or when the game exits. For
# keys that must not stay down for long: a choice of the instructions page, which Space closes,
# or a move, which a long hold would carry off the field. A tap can still be missed; it is made
# again.
e2e_tap_until() {
    local seconds=$1 key=$2 deadline
    shift 2
    deadline=$(e2e_deadline "$seconds")
    while :; do
        xdotool keydown "$key" sleep "${E2E_TAP:-0.3}" keyup "$key" || e2e_fail "xdotool tap $key"
        e2e_wait_for "$E2E_PRESS_HOLD" "$@" && return 0
        e2e_game_running && [ "$(e2e_clock)" -lt "$deadline" ] || return 1
    done
}

# True unless the last grab shows the title menu at rest with ENTRY (default 0) highlighted: once
# Space has chosen, the menu blinks the entry, shows the title alone, then the next screen.
e2e_menu_left_rest() {
    ! e2e_on_menu "${1:-0}"
}

# From the title menu at rest on START: Space, pressed until the menu leaves its rest, then a
# match within 10 s; fails otherwise, naming WHEN (if given) in the message. E2E_WAIT_MISS and
# E2E_WAIT_HIT then bound when the match showed, as e2e_wait_for sets them.
# shellcheck disable=SC2120 # WHEN is optional
e2e_start_match() {
    local when=${1:+ ($1)}
    e2e_press_until 10 space e2e_menu_left_rest || e2e_fail "Space on Start did nothing$when"
    e2e_wait_for 10 e2e_on_match || e2e_fail "no match after Start$when"
}

# The title menu's entries, by their rows: e2e_on_menu "$E2E_MENU_OPTIONS" and so on.
E2E_MENU_START=0
E2E_MENU_COMPUTER=1
E2E_MENU_ONLINE=2
E2E_MENU_REPLAYS=3
E2E_MENU_OPTIONS=4
E2E_MENU_INSTRUCTIONS=5
E2E_MENU_EXIT=6

# From a list at rest with entry FROM highlighted: KEY (Up or Down) pressed once for each row
# until entry TO is highlighted, each press held until the highlight has moved.
e2e_move_highlight() {
    local from=$1 to=$2 key=$3 rows=${4:-7} at
    at=$from
    while [ "$at" -ne "$to" ]; do
        if [ "$key" = Up ]; then at=$(((at + rows - 1) % rows)); else at=$(((at + 1) % rows)); fi
        e2e_press_until 10 "$key" e2e_on_list "$at" ||
            e2e_fail "$key did not move the highlight to row $at"
    done
}

# From the title menu at rest on START: Up round past EXIT to INSTRUCTIONS, Space until the menu
# leaves its rest, then the instructions page within 10 s; fails otherwise. Space is tapped:
# still down when the page opens, it would turn the page.
e2e_open_instructions() {
    e2e_move_highlight "$E2E_MENU_START" "$E2E_MENU_INSTRUCTIONS" Up
    e2e_tap_until 10 space e2e_menu_left_rest "$E2E_MENU_INSTRUCTIONS" ||
        e2e_fail "Space on INSTRUCTIONS did nothing"
    e2e_wait_for 10 e2e_on_instructions || e2e_fail "Space on INSTRUCTIONS did not open the page"
}

# Holds KEY for SECONDS, then releases it.
e2e_hold() {
    xdotool keydown "$1" sleep "$2" keyup "$1" || e2e_fail "xdotool hold $1"
}

# Puts KEY down (it stays down until e2e_keyup).
e2e_keydown() {
    xdotool keydown "$1" || e2e_fail "xdotool keydown $1"
}

# Releases KEY.
e2e_keyup() {
    xdotool keyup "$1" || e2e_fail "xdotool keyup $1"
}

# Clicks mouse BUTTON (default 1) at display pixel X Y (default 320 240), held 0.3 s so that the
# program's poll sees it.
e2e_click() {
    local x=${1:-320} y=${2:-240} b=${3:-1}
    xdotool mousemove "$x" "$y" mousedown "$b" sleep 0.3 mouseup "$b" || e2e_fail "xdotool click"
}

# Grabs the display as $E2E_TMP/NAME.rgb (default grab-N, of which only the last 3 are kept) and
# makes it the one pixels are read from: $E2E_GRAB is its path without the extension. The grab is
# of Xvfb's frame buffer with E2E_FBDIR set, else of $E2E_WINDOW if set, else of the root window.
# Of the frame buffer or the root window, with E2E_PICTURE set ("WxH+X+Y", where a full screen
# larger than 640x480 shows the field), only that part is kept, sampled to 640x480.
# shellcheck disable=SC2120 # NAME is optional
e2e_grab() {
    E2E_GRAB_COUNT=$((E2E_GRAB_COUNT + 1))
    local name=${1:-grab-$E2E_GRAB_COUNT}
    E2E_GRAB="$E2E_TMP/$name"
    local picture=()
    [ -n "${E2E_PICTURE:-}" ] && picture=(-crop "$E2E_PICTURE" +repage -sample '640x480!')
    if [ -n "${E2E_FBDIR:-}" ]; then
        convert "xwd:$E2E_FBDIR/Xvfb_screen0" "${picture[@]}" -depth 8 "rgb:$E2E_GRAB.rgb" \
            2>>"$E2E_TMP/import.log" || return 1
    elif [ -z "$E2E_WINDOW" ] && [ -n "${E2E_PICTURE:-}" ]; then
        import -display "$DISPLAY" -window root -depth 8 miff:- 2>>"$E2E_TMP/import.log" |
            convert - "${picture[@]}" "rgb:$E2E_GRAB.rgb" 2>>"$E2E_TMP/import.log" || return 1
    elif [ -z "$E2E_WINDOW" ]; then
        import -display "$DISPLAY" -window root -depth 8 "rgb:$E2E_GRAB.rgb" 2>>"$E2E_TMP/import.log" ||
            return 1
    else
        # A window of any scale, sampled back to the 640x480 that every check here reads.
        import -display "$DISPLAY" -window "$E2E_WINDOW" -depth 8 miff:- 2>>"$E2E_TMP/import.log" |
            convert - -sample '640x480!' "rgb:$E2E_GRAB.rgb" 2>>"$E2E_TMP/import.log" || return 1
    fi
    # Only the last few grabs are kept, as evidence for a failure.
    rm -f "$E2E_TMP/grab-$((E2E_GRAB_COUNT - 3)).rgb"
}

# Keeps a copy of the last grab as NAME; set E2E_GRAB="$E2E_TMP/NAME" later to read it again.
e2e_keep_grab() {
    cp "$E2E_GRAB.rgb" "$E2E_TMP/$1.rgb"
}

# Writes the last grab to FILE as a PNG.
e2e_save_grab() {
    convert -size 640x480 -depth 8 "rgb:$E2E_GRAB.rgb" "$1"
}

# Prints "R G B" of display pixel X Y of the last grab.
e2e_display_pixel() {
    od -An -v -tu1 -j $((($2 * 640 + $1) * 3)) -N3 "$E2E_GRAB.rgb" | awk '{ print $1, $2, $3 }'
}

# Prints "R G B" of field pixel X Y in the last grab.
e2e_field_pixel() {
    e2e_display_pixel $((2 * $1)) $((2 * $2))
}

# True when field pixel X Y of the last grab has colour "R G B".
e2e_field_is() {
    [ "$(e2e_field_pixel "$1" "$2")" = "$3" ]
}

# Runs the awk PROGRAM (with any further awk options, like -v c="0 255 0") over field rows
# Y0..Y1 of the last grab, a row per record: y is the row, and field pixel x has the colour
# $(6x+1) $(6x+2) $(6x+3). Reading only those rows keeps polls cheap on a loaded machine.
e2e_scan_rows() {
    local y0=$1 y1=$2 program=$3
    shift 3
    [ "$y0" -lt 0 ] && y0=0
    [ "$y1" -gt 239 ] && y1=239
    od -An -v -tu1 -w1920 -j $((y0 * 3840)) -N $(((y1 - y0 + 1) * 3840)) "$E2E_GRAB.rgb" |
        awk -v y0="$y0" "$@" 'NR % 2 == 0 { next } { y = y0 + (NR - 1) / 2 } '"$program"
}

# The awk test, for e2e_scan_rows programs, that field pixel x has the colour in array k.
# shellcheck disable=SC2016 # awk's $, not the shell's
E2E_AWK_IS='$(6 * x + 1) == k[1] && $(6 * x + 2) == k[2] && $(6 * x + 3) == k[3]'

# Prints how many field pixels of colour "R G B" lie in the box X0 Y0 X1 Y1 (inclusive).
e2e_count_colour() {
    e2e_scan_rows "$3" "$5" '
        BEGIN { split(c, k, " ") }
        { for (x = x0; x <= x1; x++) if ('"$E2E_AWK_IS"') n++ }
        END { print n + 0 }' -v c="$1" -v x0="$2" -v x1="$4"
}

# Prints "XMIN YMIN XMAX YMAX" of the field pixels of colour "R G B" in box X0 Y0 X1 Y1, or nothing.
e2e_colour_extent() {
    e2e_scan_rows "$3" "$5" '
        BEGIN { split(c, k, " ") }
        { for (x = x0; x <= x1; x++) if ('"$E2E_AWK_IS"') {
              if (!n || x < ax) ax = x; if (!n || x > bx) bx = x
              if (!n || y < ay) ay = y; if (!n || y > by) by = y
              n++ } }
        END { if (n) print ax, ay, bx, by }' -v c="$1" -v x0="$2" -v x1="$4"
}

# Prints how many field pixels of colour "R G B" lie R0 to R1 (inclusive) from field point CX CY.
e2e_count_ring() {
    local reach=${5%.*}
    e2e_scan_rows $(($3 - reach - 1)) $(($3 + reach + 1)) '
        BEGIN { split(c, k, " ") }
        { for (x = 0; x < 320; x++) {
              d = (x - cx) ^ 2 + (y - cy) ^ 2
              if (d >= r0 ^ 2 && d <= r1 ^ 2 && '"$E2E_AWK_IS"') n++ } }
        END { print n + 0 }' -v c="$1" -v cx="$2" -v cy="$3" -v r0="$4" -v r1="$5"
}

# The colours of the players and the text, "R G B": player 1 is green and player 2 blue, each in
# a lighter shade while it stands in its own goal; the verdict of a draw is white.
E2E_GREEN="0 255 0"
E2E_BLUE="0 0 255"
E2E_WHITE="255 255 255"
E2E_LIGHT_GREEN="100 255 100"
E2E_LIGHT_BLUE="100 100 255"

# Prints "X Y" (top left) of each 13x13 square outline of colour "R G B" in the last grab: a player.
e2e_find_squares() {
    e2e_scan_rows 0 239 '
        BEGIN { split(c, k, " ") }
        { for (x = 0; x < 320; x++) if ('"$E2E_AWK_IS"') on[x, y] = 1 }
        END {
            for (y = 0; y + 12 < 240; y++) for (x = 0; x + 12 < 320; x++) {
                if (!on[x, y]) continue
                ok = 1
                for (j = 0; j <= 12 && ok; j++)
                    ok = on[x + j, y] && on[x + j, y + 12] && on[x, y + j] && on[x + 12, y + j]
                if (ok) print x, y
            }
        }' -v c="$1"
}

# Prints "X Y" of each square of player P (1 or 2) in the last grab, in its own goal or out of it.
e2e_player_squares() {
    if [ "$1" = 1 ]; then
        e2e_find_squares "$E2E_LIGHT_GREEN"
        e2e_find_squares "$E2E_GREEN"
    else
        e2e_find_squares "$E2E_LIGHT_BLUE"
        e2e_find_squares "$E2E_BLUE"
    fi
}

# Grabs the display every $E2E_POLL s (default 0.1) until COMMAND (run after each grab) succeeds;
# fails after SECONDS. Bounds when the awaited change showed, as e2e_now prints times: after
# E2E_WAIT_MISS, the start of the last grab that failed COMMAND (or of the call), and before
# E2E_WAIT_HIT, the end of the grab that passed.
e2e_wait_for() {
    local seconds=$1
    shift
    local deadline started grabbed
    deadline=$(e2e_deadline "$seconds")
    E2E_WAIT_MISS=$(e2e_now)
    E2E_WAIT_HIT=""
    while :; do
        started=$(e2e_now)
        if e2e_grab ""; then
            grabbed=$(e2e_now)
            if "$@"; then
                E2E_WAIT_HIT=$grabbed
                return 0
            fi
        fi
        E2E_WAIT_MISS=$started
        [ "$(e2e_clock)" -ge "$deadline" ] && return 1
        if [ -n "$E2E_GAME_PID" ] && ! e2e_game_running; then
            e2e_wait_exit 1
            e2e_restart_if_turned_away && continue
            e2e_log "game exited with status $E2E_EXIT_STATUS while waiting for: $*" \
                "($(e2e_xvfb_state))"
            return 1
        fi
        sleep "${E2E_POLL:-0.1}"
    done
}

# Prints B - A for two times printed by e2e_now, in seconds.
e2e_elapsed() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f\n", b - a }'
}

# Prints the wall clock in microseconds. Bash's own clock: no process to start, which counts on a
# loaded machine where every poll should cost as little as it can.
e2e_clock() {
    local t=${EPOCHREALTIME/[.,]/}
    echo "${t:-$(date +%s%6N)}"
}

# Prints the clock (as e2e_clock) SECONDS (may be fractional) from now.
e2e_deadline() {
    awk -v now="$(e2e_clock)" -v s="$1" 'BEGIN { printf "%.0f\n", now + s * 1e6 }'
}

# Seconds since the epoch with milliseconds, for measuring durations.
e2e_now() {
    local t=${EPOCHREALTIME/,/.}
    echo "${t:0:-3}"
}

# Screens, recognised from the last grab by what a player sees on them.

# The intro card: "tovalune presents" in grey 100 at (4, 50) and nothing white.
e2e_on_intro() {
    [ "$(e2e_count_colour "100 100 100" 4 50 139 57)" -gt 40 ] &&
        [ "$(e2e_count_colour "255 255 255" 0 0 319 239)" -eq 0 ]
}

# The title menu at rest: "Pellmarsh" in white at the top and ENTRY (the E2E_MENU_* rows; default
# 0, Start) highlighted by a white box at (100, 60 + 12 * ENTRY).
e2e_on_menu() {
    # "Pellmarsh" and no other title: nine glyphs from x 124, and nothing white beside them.
    [ "$(e2e_count_colour "255 255 255" 124 20 195 27)" -gt 40 ] &&
        [ "$(e2e_count_colour "255 255 255" 124 20 127 27)" -gt 4 ] &&
        [ "$(e2e_count_colour "255 255 255" 0 20 123 27)" -eq 0 ] &&
        [ "$(e2e_count_colour "255 255 255" 196 20 319 27)" -eq 0 ] && e2e_on_list "${1:-0}"
}

# Any list of entries at rest, as the title menu and the screens it leads to show them, with ROW
# (from 0) highlighted by a white box at (X, 60 + 12 * ROW); X is 100 unless given. The box's
# first four glyph cells, the shortest entry's, are white but for their grey letters.
e2e_on_list() {
    local y=$((60 + 12 * $1)) x=${2:-100} white grey
    white=$(e2e_count_colour "255 255 255" "$x" "$y" $((x + 31)) $((y + 7)))
    grey=$(e2e_count_colour "100 100 100" "$x" "$y" $((x + 31)) $((y + 7)))
    [ "$grey" -gt 30 ] && [ $((white + grey)) -eq 256 ]
}

# A screen of the menus with TITLE (as e2e_shows_centred_text reads it, with GLYPHS) at the top.
e2e_on_screen_titled() {
    e2e_shows_centred_text "$1" "$2" 20 "$E2E_WHITE"
}

# The instructions page: white text rows between y 50 and 117, no title, no menu box.
e2e_on_instructions() {
    [ "$(e2e_count_colour "255 255 255" 0 20 319 27)" -eq 0 ] &&
        [ "$(e2e_count_colour "255 255 255" 0 50 319 57)" -gt 40 ] &&
        [ "$(e2e_count_colour "255 255 255" 0 110 319 117)" -gt 40 ] &&
        [ "$(e2e_count_colour "255 255 255" 0 118 319 239)" -eq 0 ]
}

# The instructions' second page: "How to play" in white at the top, player 1's squares in green
# in the pictures on the left.
e2e_on_how_to_play() {
    [ "$(e2e_count_colour "255 255 255" 116 10 203 17)" -gt 40 ] &&
        [ "$(e2e_count_colour "0 255 0" 8 26 91 215)" -gt 40 ]
}

# A match: the scoreboard at the top left, time in white, p1 in green, p2 in blue.
e2e_on_match() {
    [ "$(e2e_count_colour "255 255 255" 5 5 60 12)" -gt 20 ] &&
        [ "$(e2e_count_colour "0 255 0" 5 15 100 22)" -gt 20 ] &&
        [ "$(e2e_count_colour "0 0 255" 5 25 100 32)" -gt 20 ]
}

# A paused match: "paused" in white in the middle of the field; e2e_off_pause, anything else.
e2e_on_pause() {
    [ "$(e2e_count_colour "255 255 255" 136 100 183 107)" -gt 30 ]
}
e2e_off_pause() { ! e2e_on_pause; }

# Prints the match clock's line at the top left ("time: 27", field x 5 to 69, rows 5 to 12) of
# the last grab as a checksum of its pixels: the same while the clock stands.
e2e_clock_face() {
    e2e_scan_rows 5 12 '{ for (i = 1; i <= 6 * 72; i++) s = s " " $i } END { print s }' |
        md5sum | cut -c1-12
}

# The final scores: "your final scores were:" in white at y 25, the score lines at y 40 and 55.
e2e_on_final_scores() {
    [ "$(e2e_count_colour "255 255 255" 58 25 241 32)" -gt 60 ] &&
        [ "$(e2e_count_colour "0 255 0" 0 40 319 47)" -gt 40 ] &&
        [ "$(e2e_count_colour "0 0 255" 0 55 319 62)" -gt 40 ]
}

# Fails unless the last grab, of the final scores, shows the verdict TEXT in COLOUR (green, blue or
# white) centred on x 150 at y 70, and neither of the other two colours on that row. CAUSE, if given,
# says what called for that verdict ("scores 3:1").
# shellcheck disable=SC2015 # "A && B || e2e_fail": the failure is meant to follow either check
e2e_expect_verdict() {
    local text=$1 colour=$2 cause=${3:-} left right x0 x1 other others=()
    for other in "$E2E_GREEN" "$E2E_BLUE" "$E2E_WHITE"; do
        [ "$other" = "$colour" ] || others+=("$other")
    done
    left=$((150 - ${#text} * 4))
    right=$((left + ${#text} * 8 - 1))
    read -r x0 _ x1 _ <<<"$(e2e_colour_extent "$colour" 0 70 319 77)"
    [ -n "${x0:-}" ] && [ "$x0" -ge "$left" ] && [ "$x0" -le $((left + 2)) ] &&
        [ "$x1" -le "$right" ] && [ "$x1" -ge $((right - 3)) ] &&
        [ "$(e2e_count_colour "${others[0]}" 0 70 319 77)" -eq 0 ] &&
        [ "$(e2e_count_colour "${others[1]}" 0 70 319 77)" -eq 0 ] ||
        e2e_fail "no '$text'${cause:+ for $cause} in ($colour) over x $left..$right at y 70:" \
            "that colour over x ${x0:-none}..${x1:-none}"
}

# True when field rows Y..Y+7 of the last grab show TEXT in the built-in font, centred on x 160
# as the game centres its lines, in colour "R G B", and that colour nowhere else on those rows:
# the text exactly, not a longer or a shorter one. GLYPHS is the glyph helper
# (pellmarsh_e2e_glyphs), which says how the font draws each character.
e2e_shows_centred_text() {
    e2e_shows_text_at "$1" "$2" $((160 - ${#2} * 4)) "$3" "$4"
}

# The same for TEXT with its left edge at X.
e2e_shows_text_at() {
    local glyphs=$1 text=$2 left=$3 y=$4 colour=$5 cells
    cells=$("$glyphs" "$text") || e2e_fail "the glyph helper failed on '$text'"
    # shellcheck disable=SC2016 # awk's $, not the shell's
    e2e_scan_rows "$y" $((y + 7)) '
        BEGIN { split(c, k, " "); n = length(t)
                split(g, lines, "\n")
                for (i = 1; i <= n; i++) bits[i] = substr(lines[i], 3, 64) }
        { r = y - y0
          for (x = 0; x < 320; x++) {
              want = 0
              if (x >= left && x < left + 8 * n)
                  want = substr(bits[int((x - left) / 8) + 1], r * 8 + (x - left) % 8 + 1, 1) == "1"
              if (want != ('"$E2E_AWK_IS"')) wrong++
          } }
        END { exit wrong > 0 }' -v c="$colour" -v t="$text" -v g="$cells" -v left="$left"
}
