#!/usr/bin/env bash
# Every include in src/ points down the house: the wiring (app, and the lobby's program) over the
# screens, the screens over the network room (whose online match holds a match), that over the
# match, the match over the shell, the shell over the sound, the core (the deterministic part's
# own types, which know no platform) and the video writer (which knows frames and samples, not the
# game). A folder may include itself and anything below it, never a folder beside or above it.
#   scripts/check-includes.sh [SRC_DIR]     (default: src of this repository)
set -uo pipefail
src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}

# The floors, top first; the README's source map says the same.
declare -A floor=([app]=5 [lobby]=5 [screens]=4 [net]=3 [match]=2 [shell]=1 [audio]=0 [core]=0 [video]=0)

status=0
while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    target=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${rest#*:}")
    from=${file#"$src"/}
    from=${from%%/*}
    to=${target%%/*}
    # Generated headers and the folder's own files have no folder of the house in their name.
    [ "$to" = "$target" ] && continue
    if [ -z "${floor[$from]+x}" ] || [ -z "${floor[$to]+x}" ]; then
        echo "${file#"$src"/}:$line: $target: a folder the house does not know (add it to ${0##*/})"
        status=1
    elif [ "$from" != "$to" ] && [ "${floor[$to]}" -ge "${floor[$from]}" ]; then
        echo "${file#"$src"/}:$line: $from/ includes $target, which is not below it"
        status=1
    fi
done < <(grep -rn --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src")
exit $status
