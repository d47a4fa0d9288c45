#!/usr/bin/env bash
# shellcheck disable=SC2015 # "A && B || e2e_fail": the failure is meant to follow either check
# A person's own controls in the real program. The configuration file puts player 2 on Z Q S D,
# as on an AZERTY keyboard: the instructions page shows those keys, Z moves player 2 and W no
# longer does. A game pad, a FIFO that a preloaded library stands in for /dev/input/js0 and that
# Allegro's own joystick driver reads, is plugged in once the game shows its title menu: the menu
# names it, and the pad moves the highlight, chooses START with its Start, walks player 1 with its
# stick and its d-pad, fires a blast (the scoreboard's count drops), pauses the match with Start
# (the button reached for by habit) rather than leaving it, goes on with its first button and
# leaves with Back. Pulled out in a match with its stick leaned, it walks player 1 no further, and the menu
# then says that no pad is there.
#   controls.sh GAME_BINARY FAKE_PAD_LIBRARY GLYPHS_HELPER
set -u
source "$(dirname "$0")/lib.sh"
usage="usage: controls.sh GAME_BINARY FAKE_PAD_LIBRARY GLYPHS_HELPER"
game=${1:?$usage}
fake_pad=${2:?$usage}
glyphs=${3:?$usage}

# The pad the library describes, as xpad numbers an Xbox 360 pad.
STICK_X=0
STICK_Y=1
DPAD_Y=7
BUTTON_A=0
BUTTON_BACK=6
BUTTON_START=7

e2e_init
e2e_start_xvfb

home="$E2E_TMP/home"
mkdir -p "$home/.config/pellmarsh"
cat >"$home/.config/pellmarsh/pellmarsh.cfg" <<'EOF'
# Player 2 on an AZERTY keyboard
[player2]
up = Z
left = Q
down = S
right = D
EOF

fifo="$E2E_TMP/js0"
mkfifo "$fifo"
# Held open for reading and writing, so the game never reads an end of file and writes never wait.
exec {pad}<>"$fifo"
# The pad is plugged in while this file exists.
plugged="$E2E_TMP/plugged"

# One struct js_event: time (4 bytes), value (2, signed), type (1: button, 2: axis), number;
# little-endian. pad_record prints it as a printf format, byte by byte; pad_event writes it.
pad_record() {
    local type=$1 number=$2 value=$(($3 & 0xffff))
    printf '\\%03o' 0 0 0 0 $((value & 255)) $((value >> 8)) "$type" "$number"
}
pad_event() {
    # shellcheck disable=SC2059 # the format is the record
    printf "$(pad_record "$@")" >&"$pad" || e2e_fail "could not write to the pad's FIFO"
}
pad_axis() { pad_event 2 "$1" "$2"; }
pad_button() { pad_event 1 "$1" "$2"; }

# Presses and releases button N, held as long as e2e_key holds a key.
pad_press() {
    pad_button "$1" 1
    sleep "$E2E_HOLD"
    pad_button "$1" 0
}
# Leans axis N to VALUE for a moment and lets it spring back.
pad_lean() {
    pad_axis "$1" "$2"
    sleep 0.3
    pad_axis "$1" 0
}

p1() { e2e_player_squares 1; }
p2() { e2e_player_squares 2; }

# True when player 1's square lies further DIRECTION (right, left or down) than X Y. Only that
# axis is compared: a release can reach the game a tick after the grab that gave X Y.
p1_went() {
    local x y
    read -r x y <<<"$(p1)"
    [ -n "$x" ] || return 1
    case $1 in
    right) [ "$x" -gt "$2" ] ;;
    left) [ "$x" -lt "$2" ] ;;
    down) [ "$y" -gt "$3" ] ;;
    esac
}

# Prints 1 while player 1's blast count on the scoreboard ("p1: S (B/3)" in green at (5, 15)) is
# the same glyph as the 3 after its slash, 0 once it is another, comparing the cells of the
# 8-pixel font counted from the right.
blast_count_is_three() {
    e2e_scan_rows 15 22 '
        BEGIN { split(c, k, " ") }
        { for (x = 5; x < 160; x++) if ('"$E2E_AWK_IS"') {
              cell = int((x - 5) / 8); glyph[cell] = glyph[cell] " " y ":" (x - 5) % 8
              if (cell > last) last = cell } }
        END { if (last < 8) print "unreadable"; else print (glyph[last - 3] == glyph[last - 1]) }' \
        -v c="$E2E_GREEN"
}
blasts_spent() { [ "$(blast_count_is_three)" = 0 ]; }

# The title menu's line of which pads are there, in its own grey at y 216.
pads_line_is() {
    e2e_on_menu 0 && e2e_shows_centred_text "$glyphs" "$1" 216 "160 160 160"
}

# The game alone gets the pad; a sanitizer build lets the library come before its runtime. Muted,
# the game has nothing to say on standard error unless the file or the pad gives it cause. The
# game must not inherit the test's side of the FIFO: holding it, it would never see the pad pulled.
LD_PRELOAD=$fake_pad PELLMARSH_FAKE_PAD=$fifo PELLMARSH_FAKE_PAD_PLUGGED=$plugged \
    ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 e2e_start_game "$game" "$home" --mute \
    {pad}>&-

e2e_wait_for 15 pads_line_is "no game pads" || e2e_fail "no title menu saying 'no game pads'"

# The page shows the keys of the file: player 2 up, down, left, right, then let go and blast.
e2e_open_instructions
e2e_shows_centred_text "$glyphs" "player 2: zsqdyu" 95 "$E2E_WHITE" ||
    e2e_fail "the instructions page does not show player 2 on 'zsqdyu' at y 95"
e2e_shows_centred_text "$glyphs" "player 1: up/down/left/right/space/m" 80 "$E2E_WHITE" ||
    e2e_fail "the instructions page does not show player 1's default keys at y 80"
e2e_press_until 10 Escape e2e_on_menu 0 || e2e_fail "Escape did not close the instructions"

# Plugged in while the menu shows: the menu finds it on a look of its own, and the pad does the
# rest.
: >"$plugged"
e2e_wait_for 5 pads_line_is "pad 1: Pellmarsh test pad" ||
    e2e_fail "the menu did not name the pad plugged in after the start"
pad_lean $STICK_Y 32767
e2e_wait_for 3 e2e_on_menu 1 || e2e_fail "the pad's stick down did not move the highlight"
pad_lean $STICK_Y -32767
e2e_wait_for 3 e2e_on_menu 0 || e2e_fail "the pad's stick up did not move the highlight back"
pad_press $BUTTON_START
e2e_wait_for 5 e2e_on_match || e2e_fail "the pad's Start did not choose START"

e2e_grab
read -r x0 y0 <<<"$(p1)"
read -r p2x p2y <<<"$(p2)"
[ -n "${x0:-}" ] && [ -n "${p2x:-}" ] || e2e_fail "no player squares: '$(p1)' '$(p2)'"
[ "$(blast_count_is_three)" = 1 ] ||
    e2e_fail "the scoreboard does not show player 1's three blasts ($(blast_count_is_three))"

pad_lean $STICK_X 32767
e2e_wait_for 3 p1_went right "$x0" "$y0" || e2e_fail "the pad's stick did not move player 1 right"
read -r x1 y1 <<<"$(p1)"
pad_lean $DPAD_Y 32767
e2e_wait_for 3 p1_went down "$x1" "$y1" || e2e_fail "the pad's d-pad did not move player 1 down"
read -r x2 y2 <<<"$(p1)"

# W is no longer player 2's: held together with player 1's Left, which shows that both were read.
xdotool keydown w keydown Left sleep 0.3 keyup Left keyup w || e2e_fail "xdotool"
e2e_wait_for 3 p1_went left "$x2" "$y2" || e2e_fail "Left did not move player 1"
[ "$(p2)" = "$p2x $p2y" ] || e2e_fail "W moved player 2 to '$(p2)' from $p2x $p2y"
e2e_hold z 0.3
p2_up() {
    local x y
    read -r x y <<<"$(p2)"
    [ "${x:-}" = "$p2x" ] && [ "$y" -lt "$p2y" ]
}
e2e_wait_for 3 p2_up || e2e_fail "Z did not move player 2 up from $p2x $p2y: '$(p2)'"

pad_press $BUTTON_A
e2e_wait_for 3 blasts_spent || e2e_fail "the pad's first button fired no blast"

# The pad's Start pauses the match rather than leave it, and its first button goes on.
going_on() { e2e_off_pause && e2e_on_match; }
pad_press $BUTTON_START
e2e_wait_for 5 e2e_on_pause || e2e_fail "the pad's Start did not pause the match"
! e2e_on_menu 0 || e2e_fail "the pad's Start left the match"
pad_press $BUTTON_A
e2e_wait_for 5 going_on || e2e_fail "the pad's first button did not go on after the pause"
pad_press $BUTTON_BACK
menu_or_scores() { e2e_on_menu 0 || e2e_on_final_scores; }
e2e_wait_for 5 menu_or_scores || e2e_fail "the pad's Back did not leave the match"
e2e_on_menu 0 || e2e_fail "Back on the pad showed the final scores"

# Pulled out in a match with its stick leaned towards the far side of the field: the pad's last
# record leans it, and the pad goes at once. Allegro's driver keeps the stick where that record
# left it, and player 1 must not walk on to the edge. Record and pull come in two builtins one
# after the other: a loaded machine can hold the test back for seconds between any two steps that
# start a process, long enough for a leaned stick to walk player 1 to the edge before the pull.
e2e_start_match "to pull the pad out"
read -r x0 _ <<<"$(p1)"
[ -n "${x0:-}" ] || e2e_fail "no player 1 square in the second match"
way=left lean=-32767
[ "$x0" -lt 150 ] && way=right lean=32767
last_record=$(pad_record 2 $STICK_X $lean)
rm "$plugged"
# shellcheck disable=SC2059 # the format is the record
printf "$last_record" >&"$pad" || e2e_fail "could not write to the pad's FIFO"
exec {pad}>&-
# Still once two grabs in a row, at least 0.2 s apart, find it in one place: walking, it would
# have gone 18 pixels.
last="" same=0
p1_still() {
    local now
    e2e_on_match || e2e_fail "the match ended before player 1 was seen standing still"
    now=$(p1)
    if [ -n "$now" ] && [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
    last=$now
    [ "$same" -ge 1 ]
}
E2E_POLL=0.2 e2e_wait_for 15 p1_still ||
    e2e_fail "the pulled pad kept player 1 walking $way from x $x0 (last seen at '$last')"
read -r x1 _ <<<"$last"
# A square's left edge lies between about -2 and 310 on the field.
gap=$x1
[ "$way" = right ] && gap=$((310 - x1))
[ "$gap" -ge 20 ] || e2e_fail "the pulled pad walked player 1 $way from x $x0 to $x1, up to the edge"

e2e_press_until 10 Escape e2e_on_menu 0 || e2e_fail "Escape did not leave the second match"
e2e_wait_for 5 pads_line_is "no game pads" || e2e_fail "the menu still names the pulled pad"
e2e_quit_from_menu
[ ! -s "$E2E_GAME_STDERR" ] || e2e_fail "the game complained: $(head -3 "$E2E_GAME_STDERR")"
