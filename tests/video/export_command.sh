#!/usr/bin/env bash
# pellmarsh --replay FILE --export=OUT as a player meets it, with no X display and no --mute:
# ffprobe reads the codecs, the size, the rate and the length it was asked for; a mistake is
# named with its status; and whatever goes wrong (a name that says no format, a replay that cannot
# be read, a folder that cannot be written, a full disk, Ctrl+C or SIGTERM halfway) leaves no file
# behind, and a file already there either whole as it was or replaced by a whole new one.
#   export_command.sh GAME_BINARY [short]
# With "short" (the sanitizer tree, ten times slower) only the short replay is written.
set -u
game=${1:?usage: export_command.sh GAME_BINARY [short]}
short=${2:-}
repo=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY
export HOME=$tmp/home
mkdir -p "$HOME"
# The game finds its sounds and music in the folder it runs from.
cd "$repo"
whole=tests/data/replays/every_blast.replay
left=tests/data/replays/left_with_escape.replay
TRY="Try 'pellmarsh --help' for more information."
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The folder holds exactly these names (none for an empty folder).
expect_files() {
    local dir=$1 what=$2
    shift 2
    local have want
    have=$(ls -A "$dir" | sort | tr '\n' ' ')
    want=$(printf '%s\n' "$@" | sed '/^$/d' | sort | tr '\n' ' ')
    [ "$have" = "$want" ] || fail "$what: the folder holds '$have', not '$want'"
}

# ffprobe's view of a file: codec_type codec_name width height r_frame_rate, a stream a line.
streams() {
    ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,r_frame_rate \
        -of csv=p=0 "$1" | tr -d ' '
}

# A whole match and one left, each in both formats; --scale gives the size. The length is the
# match's ticks over 45 and three seconds of final scores, within a frame.
# REPLAY | SCALE | FILE | video stream | sound stream | seconds
cases=(
    "$whole|2|whole.mp4|h264,video,640,480,45/1|aac,audio,0/0|33.000"
    "$whole|1|whole.webm|vp9,video,320,240,45/1|opus,audio,0/0|33.000"
    "$left||left.webm|vp9,video,640,480,45/1|opus,audio,0/0|16.356"
    "$left|4|left.mp4|h264,video,1280,960,45/1|aac,audio,0/0|16.356"
)
[ -n "$short" ] && cases=("${cases[@]:2}")
mkdir "$tmp/out"
for c in "${cases[@]}"; do
    IFS='|' read -r replay scale file video sound seconds <<<"$c"
    args=(--replay "$replay" "--export=$tmp/out/$file")
    [ -n "$scale" ] && args+=("--scale=$scale")
    "$game" "${args[@]}" 2>"$tmp/err"
    status=$?
    [ "$status" -eq 0 ] || { fail "$file: status $status: $(cat "$tmp/err")"; continue; }
    # Standard error is no terminal here: the last line alone, no progress.
    lines=$(wc -l <"$tmp/err")
    grep -q "^pellmarsh: wrote $tmp/out/$file, " "$tmp/err" && [ "$lines" -eq 1 ] ||
        fail "$file: stderr was '$(cat "$tmp/err")'"
    got=$(streams "$tmp/out/$file" | sort | tr '\n' ' ')
    want=$(printf '%s\n%s\n' "$video" "$sound" | sort | tr '\n' ' ')
    [ "$got" = "$want" ] || fail "$file: streams '$got', not '$want'"
    length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$tmp/out/$file")
    awk -v a="$length" -v b="$seconds" 'BEGIN { d = a - b; exit !(d < 1 / 45 && d > -1 / 45) }' ||
        fail "$file: lasts $length s, not $seconds"
done
expect_files "$tmp/out" "the good exports" $(for c in "${cases[@]}"; do cut -d'|' -f3 <<<"$c"; done)

# Mistakes: ARGS (split by the shell; OUT is the folder) | status | stderr, lines joined by "/".
# The file name is judged before the replay is read.
mistakes=(
    "--replay $tmp/missing.replay --export=OUT/clip.avi|2|pellmarsh: cannot export to 'OUT/clip.avi': the name must end in .mp4 or .webm/$TRY"
    "--export=OUT/clip.mp4|2|pellmarsh: option '--export' needs --replay=FILE/$TRY"
    "--replay $whole --check --export=OUT/clip.mp4|2|pellmarsh: options '--check' and '--export' cannot be used together/$TRY"
    "--replay $tmp/missing.replay --export=OUT/clip.mp4|1|pellmarsh: $tmp/missing.replay: No such file or directory"
    "--replay $whole --export=OUT/no/such/folder/clip.mp4|1|pellmarsh: OUT/no/such/folder/clip.mp4: cannot write: No such file or directory"
)
mkdir "$tmp/bad"
for m in "${mistakes[@]}"; do
    IFS='|' read -r args status message <<<"${m//OUT/$tmp/bad}"
    # shellcheck disable=SC2086
    "$game" $args >/dev/null 2>"$tmp/err"
    got=$?
    [ "$got" -eq "$status" ] || fail "$args: status $got, not $status"
    [ "$(paste -sd/ "$tmp/err")" = "$message" ] || fail "$args: stderr '$(paste -sd/ "$tmp/err")', not '$message'"
done
expect_files "$tmp/bad" "after the mistakes"

# A folder that cannot be written: as root, the game runs as nobody.
mkdir "$tmp/locked"
chmod 555 "$tmp/locked"
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
"${as_user[@]}" "$game" --replay "$whole" "--export=$tmp/locked/clip.mp4" 2>"$tmp/err"
status=$?
[ "$status" -eq 1 ] || fail "locked folder: status $status"
[ "$(cat "$tmp/err")" = "pellmarsh: $tmp/locked/clip.mp4: cannot write: Permission denied" ] ||
    fail "locked folder: stderr '$(cat "$tmp/err")'"
expect_files "$tmp/locked" "the locked folder"

# A full disk: a small file system of its own, which only root can mount.
if [ "$(id -u)" -eq 0 ]; then
    mkdir "$tmp/full"
    echo old >"$tmp/full/clip.mp4"
    unshare -m sh -c 'mount -t tmpfs -o size=256k none "$1" && echo old >"$1/clip.mp4" &&
        "$2" --replay "$3" "--export=$1/clip.mp4" 2>"$4"; echo $? >"$4.status"
        cat "$1/clip.mp4" >"$4.kept"; ls -A "$1" >"$4.files"' sh "$tmp/full" "$game" "$left" "$tmp/err"
    [ "$(cat "$tmp/err.status")" -eq 1 ] || fail "full disk: status $(cat "$tmp/err.status")"
    grep -qx "pellmarsh: $tmp/full/clip.mp4: cannot write: No space left on device" "$tmp/err" ||
        fail "full disk: stderr '$(cat "$tmp/err")'"
    [ "$(cat "$tmp/err.kept")" = old ] || fail "full disk: the old file was not kept whole"
    [ "$(cat "$tmp/err.files")" = clip.mp4 ] || fail "full disk: left '$(cat "$tmp/err.files")'"
else
    echo "full disk: skipped, mounting a small file system needs root"
fi

# Stopped halfway by SIGINT (as Ctrl+C sends it, at its default action: a script's background
# job would ignore it) and by SIGTERM, over a file already there: the old file stays whole, the
# half-written one goes, and the game ends by the signal.
for sig in INT TERM; do
    dir=$tmp/stopped-$sig
    mkdir "$dir"
    echo old >"$dir/clip.mp4"
    env --default-signal=INT setsid "$game" --replay "$left" "--export=$dir/clip.mp4" 2>"$tmp/err" &
    pid=$!
    for _ in $(seq 200); do
        part=$(ls "$dir"/clip.mp4.?????? 2>/dev/null | head -1)
        [ -n "$part" ] && [ "$(stat -c %s "$part")" -gt 10000 ] && break
        sleep 0.05
    done
    [ -n "$part" ] || fail "SIG$sig: no file was being written beside clip.mp4"
    kill -"$sig" "$pid"
    wait "$pid"
    status=$?
    [ "$status" -eq $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig: status $status"
    [ "$(cat "$dir/clip.mp4")" = old ] || fail "SIG$sig: the old file was not kept whole"
    expect_files "$dir" "after SIG$sig" clip.mp4
done

# An existing file is replaced by a whole new one.
"$game" --replay "$left" "--export=$tmp/stopped-TERM/clip.mp4" 2>/dev/null ||
    fail "export over an old file failed"
[ "$(streams "$tmp/stopped-TERM/clip.mp4" | head -1)" = h264,video,640,480,45/1 ] ||
    fail "the old file was not replaced by a video"
expect_files "$tmp/stopped-TERM" "after the export over an old file" clip.mp4

# On a terminal a progress line shows and is erased before the last line.
script -qec "$game --replay $left --export=$tmp/out/tty.mp4" /dev/null >"$tmp/tty" 2>&1
grep -q 'exporting: .*%, .* s left' "$tmp/tty" || fail "no progress line on a terminal"
tail -c 200 "$tmp/tty" | grep -q $'\r\033\\[Kpellmarsh: wrote' || fail "the progress line was not erased"

[ "$failures" -eq 0 ] && echo "export: good files read back right, every mistake named, nothing left behind"
exit $((failures > 0))
