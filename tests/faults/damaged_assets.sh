#!/usr/bin/env bash
# Every sound and module damaged at once, each in one of four ways (empty, first half only,
# random bytes of its own size, a folder in its place): the game reaches the title menu, plays
# its sounds on nothing, runs a match and comes back, and ends with status 0.
# Usage: damaged_assets.sh GAME
set -u
GAME=$1
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_xvfb

work=$E2E_TMP/work
mkdir -p "$work/wav" "$work/xm"
i=0
for f in "$REPO_ROOT"/wav/*.wav "$REPO_ROOT"/xm/*.xm; do
    to=$work/${f#"$REPO_ROOT"/}
    size=$(stat -c %s "$f")
    case $((i % 4)) in
    0) : >"$to" ;;
    1) head -c $((size / 2)) "$f" >"$to" ;;
    2) head -c "$size" /dev/urandom >"$to" ;;
    3) mkdir "$to" ;;
    esac
    i=$((i + 1))
done
[ "$i" -ge 20 ] || e2e_fail "only $i asset files found in the repository"

start_game_in "$work"
expect_screen menu 15
e2e_key Down Up
menu_match_and_back
e2e_quit_from_menu
e2e_log "ok"
