#!/usr/bin/env bash
# shellcheck disable=SC2015 # "A && B || e2e_fail": the failure is meant to follow either check
# Full screen as a player meets it, under a window manager (openbox) on desktops of 1920x1080,
# 1366x768 and 640x480: the title menu covers the desktop with the very picture the 640x480
# window shows, scaled by the largest whole number that fits, centred on black; another program
# can take the keyboard meanwhile; no pointer is drawn over it; Escape ends the game with status 0.
# At 1920x1080 a click ends the intro, and in a match F11 gives a managed 640x480 window and F11
# again full screen, the field as it was and the clock going on from where it stood.
#   fullscreen.sh GAME_BINARY GLYPHS_HELPER
set -u
source "$(dirname "$0")/lib.sh"
game=${1:?usage: fullscreen.sh GAME_BINARY GLYPHS_HELPER}
glyphs=${2:?usage: fullscreen.sh GAME_BINARY GLYPHS_HELPER}
probe="$(dirname "$0")/desktop_probe.py"

# Starts a desktop of SIZE: Xvfb and openbox.
start_desktop() {
    E2E_SCREEN=$1 e2e_start_xvfb
    e2e_start_wm
}

# Stops the game, openbox and Xvfb, so that the next desktop starts afresh.
stop_desktop() {
    e2e_stop_game
    kill "$E2E_WM_PID" "$E2E_XVFB_PID" 2>/dev/null
    wait "$E2E_WM_PID" "$E2E_XVFB_PID" 2>/dev/null
    E2E_WM_PID="" E2E_XVFB_PID="" E2E_WINDOW=""
}

# Prints "SCALE X Y" of the picture on a W x H desktop: the largest whole scale of 320x240 that
# fits, centred.
picture_on() {
    local w=$1 h=$2 n
    n=$((w / 320 < h / 240 ? w / 320 : h / 240))
    echo "$n" $(((w - 320 * n) / 2)) $(((h - 240 * n) / 2))
}

# The whole root window of the last grab is, byte for byte, the file given.
root_is() {
    cmp -s "$E2E_GRAB.rgb" "$1"
}

# Fails, keeping the desktop as grabbed and as expected (PNG) with the evidence.
fail_picture() {
    local size=$1 expected=$2 differ
    differ=$(cmp -l "$E2E_GRAB.rgb" "$expected" 2>/dev/null | wc -l)
    if [ -n "${E2E_ARTIFACTS:-}" ]; then
        mkdir -p "$E2E_ARTIFACTS"
        convert -size "$size" -depth 8 "rgb:$E2E_GRAB.rgb" "$E2E_ARTIFACTS/desktop-$size.png"
        convert -size "$size" -depth 8 "rgb:$expected" "$E2E_ARTIFACTS/expected-$size.png"
    fi
    e2e_fail "at $size the screen is not the window's picture scaled and centred on black" \
        "($differ bytes differ)"
}

# The built-in font's digits, "D BITS" a line, as the clock draws them.
digits=$("$glyphs" 0123456789) || e2e_fail "the glyph helper failed"

# Prints the match clock's seconds as the last grab shows them: "time: N" in white at field
# (5, 5), so its digits fill the 8x8 cells from x 53 and 61. Prints "?" if they are no digits.
read_clock() {
    local cells
    # shellcheck disable=SC2016 # awk's $, not the shell's
    cells=$(e2e_scan_rows 5 12 '
        BEGIN { split(c, k, " ") }
        { for (d = 0; d < 2; d++) for (i = 0; i < 8; i++) {
              x = 53 + 8 * d + i
              m[d] = m[d] (('"$E2E_AWK_IS"') ? 1 : 0) } }
        END { print m[0]; print m[1] }' -v c="255 255 255")
    awk -v digits="$digits" '
        BEGIN { n = split(digits, lines, "\n")
                for (i = 1; i <= n; i++) { split(lines[i], f, " "); glyph[f[2]] = f[1] } }
        { if ($1 in glyph) text = text glyph[$1]
          else if ($1 !~ /1/ && NR == 2) ;
          else bad = 1 }
        END { print (bad || text == "" ? "?" : text + 0) }' <<<"$cells"
}

# True when the last grab shows a match whose clock reads at most SECONDS.
clock_at_most() {
    local t
    e2e_on_match || return 1
    t=$(read_clock)
    [ "$t" != "?" ] && [ "$t" -le "$1" ]
}

# The last grab with the clock's digits painted over, as "rgb:" data on stdout, to compare fields.
without_clock() {
    convert -size 640x480 -depth 8 "rgb:$1" -fill black -draw "rectangle 106,10 137,25" \
        -depth 8 rgb:-
}

# True when the game's window has the window manager's full-screen state.
full_screen_state() {
    xprop -id "$E2E_WINDOW" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN
}

# True when the game's window is a 640x480 window that openbox manages, not full screen.
managed_window() {
    [ "$(e2e_window_size "$E2E_WINDOW")" = "640 480" ] && ! full_screen_state &&
        xprop -root _NET_CLIENT_LIST | grep -Eq "[#,] $(printf '0x%x' "$E2E_WINDOW")(,|$)"
}

# Another program takes the keyboard and lets it go; no pointer shows over the picture.
check_desktop_is_free() {
    local size=$1
    /usr/bin/python3 "$probe" keyboard || e2e_fail "at $size another program cannot take the keyboard"
    xdotool mousemove "${2:-320}" "${3:-240}" || e2e_fail "xdotool mousemove"
    local deadline
    deadline=$(e2e_deadline 5)
    until /usr/bin/python3 "$probe" cursor 2>"$E2E_TMP/cursor.log"; do
        [ "$(e2e_clock)" -ge "$deadline" ] && e2e_fail "at $size: $(cat "$E2E_TMP/cursor.log")"
        sleep 0.1
    done
}

# Presses F11 and waits until CHECK holds of the window and the picture shows the match again,
# grabbed from where that mode shows it; sets CLOCK to the clock the picture shows then, and
# SWITCHED to the time from the press to that picture, an upper bound of the switch.
switch_and_read() {
    local check=$1 picture=$2 what=$3 pressed
    pressed=$(e2e_now)
    e2e_key F11
    local deadline
    deadline=$(e2e_deadline 10)
    until "$check"; do
        [ "$(e2e_clock)" -ge "$deadline" ] && e2e_fail "F11 in a match gave no $what" \
            "($(e2e_window_size "$E2E_WINDOW"), $(xprop -id "$E2E_WINDOW" _NET_WM_STATE))"
        sleep 0.05
    done
    if [ "$picture" = window ]; then
        E2E_PICTURE=""
    else
        E2E_WINDOW="" E2E_PICTURE=$picture
    fi
    e2e_wait_for 10 e2e_on_match || e2e_fail "no match in the $what after F11"
    CLOCK=$(read_clock)
    SWITCHED=$(e2e_elapsed "$pressed" "$E2E_WAIT_HIT")
}

# The clock read after a switch (AFTER) against the one read before it (BEFORE, at $read_at):
# never higher, as a match dealt afresh or a clock set back would be, and lower by at most the
# seconds that passed. The field but the clock is the same picture as before.
check_clock_went_on() {
    local before=$1 after=$2 where=$3 passed
    passed=$(e2e_elapsed "$read_at" "$E2E_WAIT_HIT")
    [ "$after" != "?" ] && [ "$after" -le "$before" ] &&
        awk -v d="$((before - after))" -v t="$passed" 'BEGIN { exit !(d <= t + 1) }' ||
        e2e_fail "$where: the clock read $before, then $after ${passed} s later"
    cmp -s <(without_clock "$E2E_TMP/match-before.rgb") <(without_clock "$E2E_GRAB.rgb") ||
        e2e_fail "$where: the field is not as it was before the switch"
    e2e_log "$where: the clock read $before, then $after ${passed} s later"
}

e2e_init
start_desktop 1920x1080

# The reference: the title menu as the 640x480 window shows it, brought down to the field.
e2e_start_game "$game" "" --mute --window
e2e_find_window 20
timeout 5 xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null
e2e_wait_for 20 e2e_on_menu || e2e_fail "no title menu in the 640x480 window"
import -window "$E2E_WINDOW" -depth 8 miff:- | convert - -sample '320x240!' "$E2E_TMP/field.png" ||
    e2e_fail "could not grab the window"
e2e_quit_from_menu
E2E_WINDOW=""

for size in 1920x1080 1366x768 640x480; do
    [ -n "$E2E_XVFB_PID" ] || start_desktop "$size"
    read -r n x y <<<"$(picture_on "${size%x*}" "${size#*x}")"
    expected=$E2E_TMP/expected-$size.raw
    convert -size "$size" xc:black \( "$E2E_TMP/field.png" -sample "$((320 * n))x$((240 * n))!" \) \
        -geometry "+$x+$y" -composite -depth 8 "rgb:$expected"
    full_picture="$((320 * n))x$((240 * n))+$x+$y"
    E2E_PICTURE=$full_picture
    e2e_start_game "$game" "" --mute
    if [ "$size" = 1920x1080 ]; then
        # Left alone the card stays 2.69 s: the menu less than 2.6 s after the card came up shows
        # that the click ended it. A loaded machine can make one try too slow to tell.
        for attempt in 1 2 3; do
            shown=$(/usr/bin/python3 "$probe" click-intro "$x" "$y" "$n") || e2e_fail "no intro or menu"
            e2e_log "try $attempt: the menu came at most $shown s after the card"
            awk -v t="$shown" 'BEGIN { exit !(t < 2.6) }' && break
            [ "$attempt" -eq 3 ] && e2e_fail "the menu came $shown s after the card: the click did not end it"
            e2e_stop_game
            e2e_start_game "$game" "" --mute
        done
    fi
    E2E_PICTURE=""
    e2e_wait_for 30 root_is "$expected" || fail_picture "$size" "$expected"
    e2e_log "at $size the title menu is the window's picture at ${n}x, at +$x+$y on black"
    E2E_PICTURE=$full_picture
    check_desktop_is_free "$size" $((x + 160 * n)) $((y + 120 * n))

    if [ "$size" = 1920x1080 ]; then
        e2e_find_window 10
        full_screen_state || e2e_fail "the full-screen window lacks the window manager's full-screen state"
        E2E_WINDOW=""
        e2e_press_until 10 space e2e_menu_left_rest || e2e_fail "Space on Start did nothing"
        # A clock set back to the match's 30 s would show once it has run down a little.
        e2e_wait_for 10 clock_at_most 28 || e2e_fail "no match with its clock running after Start"
        read_at=$E2E_WAIT_MISS
        before=$(read_clock)
        e2e_keep_grab match-before
        e2e_find_window 5
        switch_and_read managed_window window "managed 640x480 window"
        check_clock_went_on "$before" "$CLOCK" "window"
        e2e_log "the window showed the match at most $SWITCHED s after F11"
        before=$CLOCK read_at=$E2E_WAIT_MISS
        switch_and_read full_screen_state "$full_picture" "full screen"
        check_clock_went_on "$before" "$CLOCK" "full screen again"
        e2e_log "full screen showed the match at most $SWITCHED s after F11"
        # And the clock still runs.
        e2e_wait_for 5 clock_at_most $((CLOCK - 1)) || e2e_fail "the clock stopped after the switches"
        e2e_press_until 10 Escape e2e_on_menu || e2e_fail "Escape did not leave the match"
    fi
    e2e_quit_from_menu
    stop_desktop
done
