# shellcheck shell=bash
# What the fault scripts share on top of tests/e2e/lib.sh: waiting for a screen, a working folder
# holding a chosen set of assets, and measuring captured sound.

FAULTS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../e2e/lib.sh
source "$FAULTS_DIR/../e2e/lib.sh"
REPO_ROOT=$(cd "$FAULTS_DIR/../.." && pwd)

# Waits up to SECONDS for screen NAME (intro, menu, match, instructions, final_scores).
expect_screen() {
    local name=$1 seconds=$2
    e2e_wait_for "$seconds" "e2e_on_$name" || e2e_fail "no $name screen within $seconds s"
}

# Makes folder DIR a working folder for the game with the repository's wav/ and xm/ as told by
# the words that follow: "wav" and "xm" link the intact folders; an absent word leaves it out.
make_workdir() {
    local dir=$1
    shift
    mkdir -p "$dir"
    local part
    for part in "$@"; do
        ln -s "$REPO_ROOT/$part" "$dir/$part"
    done
}

# Starts the game from working folder DIR with HOME folder HOMEDIR (a fresh one if empty).
start_game_in() {
    local dir=$1 homedir=${2:-}
    E2E_REPO_ROOT=$dir e2e_start_game "$GAME" "$homedir"
}

# From the title menu, with the cursor on Start: Start, then back out of the match with Escape.
menu_match_and_back() {
    e2e_start_match
    e2e_press_until 10 Escape e2e_on_menu 0 || e2e_fail "Escape did not leave the match"
}

# Size in bytes of FILE, 0 if it does not exist.
size_of() {
    stat -c %s "$1" 2>/dev/null || echo 0
}

# Peak distance from silence (0..32768) of the bytes FROM..TO of raw capture FILE, as
# e2e_sound_home records it: Allegro's ALSA driver sends unsigned 16-bit stereo at 44100 Hz, and
# silence is 0x8000.
capture_peak() {
    local file=$1 from=$2 to=$3
    [ "$to" -gt "$from" ] || {
        echo 0
        return
    }
    tail -c +$((from + 1)) "$file" | head -c $((to - from)) |
        od -An -v -tu2 -w2 | awk '{ v = $1 - 32768; if (v < 0) v = -v; if (v > m) m = v } END { print m + 0 }'
}

# Like expect_screen, and sets SIZE_BEFORE to the size of capture FILE taken just before the grab
# that showed the screen (so the screen was already up, or not yet, when those bytes were
# mixed) and SIZE_AFTER to its size just after that grab (the screen was up by then). With
# MIN_BEFORE it waits, while the screen shows, until SIZE_BEFORE is at least that: the sound
# system may open a moment after the first frame.
expect_screen_sized() {
    local name=$1 seconds=$2 file=$3 min_before=${4:-0} deadline seen=""
    deadline=$(e2e_deadline "$seconds")
    while :; do
        SIZE_BEFORE=$(size_of "$file")
        if e2e_grab && "e2e_on_$name"; then
            seen=1
            if [ "$SIZE_BEFORE" -ge "$min_before" ]; then
                SIZE_AFTER=$(size_of "$file")
                return 0
            fi
        fi
        if [ "$(e2e_clock)" -ge "$deadline" ]; then
            [ -n "$seen" ] && e2e_fail "the $name screen showed, but $file stayed under $min_before bytes"
            e2e_fail "no $name screen within $seconds s"
        fi
        e2e_game_running || e2e_fail "game exited while waiting for the $name screen"
        sleep 0.05
    done
}

# Waits until capture FILE has grown by at least BYTES (the mixer has gone on that far).
wait_capture_growth() {
    local file=$1 bytes=$2 start deadline
    start=$(size_of "$file")
    deadline=$(e2e_deadline 10)
    while [ "$(size_of "$file")" -lt $((start + bytes)) ]; do
        [ "$(e2e_clock)" -ge "$deadline" ] && e2e_fail "$file stopped growing at $(size_of "$file") bytes"
        sleep 0.05
    done
}
