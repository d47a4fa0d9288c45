#!/usr/bin/env bash
# A sound system that cannot start: Allegro's own configuration in HOME forces its ALSA driver,
# and ALSA's default device there is a card that does not exist. The game must say
# "Error initialising sound system" with the library's reason, once, in Allegro's message
# window; once that is dismissed it plays on, silently, and ends with status 0.
# Usage: sound_init_fails.sh GAME
set -u
GAME=$1
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_xvfb

home=$E2E_TMP/home
mkdir -p "$home"
printf '[sound]\ndigi_card = ALSA\n' >"$home/.allegrorc"
echo 'pcm.!default { type hw card 31 }' >"$home/.asoundrc"

# Allegro shows its messages by running xmessage; this one notes what it was asked to show,
# then shows it for real.
mkdir -p "$E2E_TMP/bin"
messages=$E2E_TMP/messages.log
cat >"$E2E_TMP/bin/xmessage" <<WRAP
#!/bin/sh
printf '%s\n' "--- message" "\$@" >>"$messages"
exec "$(command -v xmessage)" "\$@"
WRAP
chmod +x "$E2E_TMP/bin/xmessage"

make_workdir "$E2E_TMP/work" wav xm
PATH="$E2E_TMP/bin:$PATH" start_game_in "$E2E_TMP/work" "$home"

window=$(timeout 15 xdotool search --sync --class Xmessage | head -1)
[ -n "$window" ] || e2e_fail "no message window within 15 s"
grep -q "^Error initialising sound system$" "$messages" ||
    e2e_fail "message was: $(cat "$messages")"
grep -q "^Can not open card/pcm device$" "$messages" ||
    e2e_fail "message lacks the library's reason: $(cat "$messages")"
# The message holds the game until it is answered.
e2e_grab
e2e_on_intro && e2e_fail "the intro runs while the message is still up"
xdotool windowfocus --sync "$window" key Return || e2e_fail "could not answer the message"

expect_screen intro 10
expect_screen menu 10
menu_match_and_back
e2e_quit_from_menu
count=$(grep -c "^--- message$" "$messages")
[ "$count" -eq 1 ] || e2e_fail "$count messages shown, expected one"
e2e_log "ok"
