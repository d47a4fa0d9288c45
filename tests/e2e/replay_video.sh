#!/usr/bin/env bash
# shellcheck disable=SC2015 # "A && B || e2e_fail": the failure is meant to follow either check
# Save as video from the menus, on the real program with its sound on: Replays, the newest, Save
# as video writes it into the videos folder of the test's own home (made there, since it is
# missing), under the match's time, as H.264 and AAC at 640x480 and 45 frames a second with the
# game's sound in it, and shows where; Escape while another is written leaves no file of it.
#   replay_video.sh GAME_BINARY GLYPHS
set -u
source "$(dirname "$0")/lib.sh"
game=${1:?usage: replay_video.sh GAME_BINARY GLYPHS}
glyphs=${2:?usage: replay_video.sh GAME_BINARY GLYPHS}
command -v ffprobe >/dev/null && command -v ffmpeg >/dev/null || {
    e2e_log "SKIP: ffprobe is not installed (make test-deps installs it)"
    exit 77
}

titled() { e2e_on_screen_titled "$glyphs" "$1"; }
line_at() { e2e_shows_centred_text "$glyphs" "$2" "$1" "${3:-$E2E_WHITE}"; }

e2e_init
e2e_start_xvfb
home="$E2E_TMP/home"
videos="$home/Videos"
records="$E2E_TMP/records"
e2e_sound_home "$home"
# The newest: the last match played, short. Older, in the record folder: a whole match.
mkdir -p "$home/.local/state/pellmarsh" "$records"
last="$home/.local/state/pellmarsh/last.replay"
cp "$E2E_REPO_ROOT/tests/data/replays/left_with_escape.replay" "$last"
cp "$E2E_REPO_ROOT/tests/data/replays/every_blast.replay" "$records/2020-01-02_03-04-05.000Z.replay"
name=$(date -d "@$(stat -c %Y "$last")" '+pellmarsh-%Y-%m-%d_%H-%M-%S.mp4')

e2e_start_game "$game" "$home" "--record=$records"
e2e_wait_for 15 e2e_on_menu 0 || e2e_press_until 10 x e2e_on_menu 0 || e2e_fail "no title menu"
e2e_move_highlight "$E2E_MENU_START" "$E2E_MENU_REPLAYS" Down
e2e_tap_until 10 space titled Replays || e2e_fail "Space on REPLAYS did not open Replays"
e2e_wait_for 5 e2e_on_list 0 8 || e2e_fail "the newest is not highlighted"

# --- The newest, saved as a video ---
e2e_tap_until 10 space titled Replay || e2e_fail "Space on the newest did not open its screen"
e2e_press_until 10 Down e2e_on_list 1 || e2e_fail "Down did not reach Save as video"
saved() { line_at 96 "the video is saved as"; }
e2e_tap_until 10 space titled "Save as video" || e2e_fail "Space did not open Save as video"
e2e_wait_for 60 saved || e2e_fail "no video saved within 60 s"
[ ${#videos} -lt 40 ] && { line_at 106 "$videos/" || e2e_fail "the folder '$videos/' is not shown"; }
line_at 116 "$name" || e2e_fail "the name '$name' is not shown"
e2e_keep_grab saved
[ "$(ls -A "$videos")" = "$name" ] || e2e_fail "the videos folder holds '$(ls -A "$videos")'"
streams=$(ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,r_frame_rate \
    -of csv=p=0 "$videos/$name" | tr -d ' ' | sort | tr '\n' ' ')
[ "$streams" = "aac,audio,0/0 h264,video,640,480,45/1 " ] ||
    e2e_fail "ffprobe reads '$streams' in $videos/$name"
# The game's own sound, not silence: its loudest moment within 20 dB of full scale.
loudest=$(ffmpeg -nostdin -v info -i "$videos/$name" -af volumedetect -f null - 2>&1 |
    sed -n 's/.*max_volume: \(-*[0-9.]*\) dB.*/\1/p')
awk -v v="${loudest:--999}" 'BEGIN { exit !(v > -20) }' ||
    e2e_fail "the video's sound peaks at ${loudest:-nothing} dB"

# --- Another, stopped with Escape while it is written ---
e2e_press_until 10 Escape titled Replay || e2e_fail "Escape did not go back to the replay's screen"
e2e_press_until 10 Escape titled Replays || e2e_fail "Escape did not go back to the list"
e2e_press_until 10 Down e2e_on_list 1 8 || e2e_fail "Down did not reach the older replay"
e2e_tap_until 10 space titled Replay || e2e_fail "Space on the older did not open its screen"
e2e_press_until 10 Down e2e_on_list 1 || e2e_fail "Down did not reach Save as video"
writing() { titled "Save as video" && line_at 216 "Esc: stop, and keep no file" "160 160 160"; }
e2e_tap_until 10 space writing || e2e_fail "Space did not start writing the older replay"
e2e_press_until 10 Escape titled Replay || e2e_fail "Escape did not stop the writing"
[ "$(ls -A "$videos")" = "$name" ] ||
    e2e_fail "after Escape the videos folder holds '$(ls -A "$videos" | tr '\n' ' ')'"
e2e_press_until 10 Escape titled Replays || e2e_fail "Escape did not go back to the list"
e2e_press_until 10 Escape e2e_on_menu 0 || e2e_fail "Escape did not go back to the title menu"
e2e_quit_from_menu
