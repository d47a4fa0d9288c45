#!/usr/bin/env bash
# The deterministic part of the game (what replays and online play depend on) builds with no
# platform at all: the core, the rules and their state, the replay's encoding, the computer
# player, the sync test, the drivers of a match, and the whole network room, compiled with an
# include folder first in the path whose allegro.h stops the build. That the poisoned header does
# stop a build is checked first, so the test cannot pass by never seeing it.
#   tests/build/core_alone.sh CXX SRC_DIR POISON_DIR [EXTRA_FLAGS...]
set -uo pipefail
cxx=${1:?usage: core_alone.sh CXX SRC_DIR POISON_DIR [FLAGS...]}
src=${2:?}
poison=${3:?}
shift 3
flags=(-std=c++17 -fsyntax-only -Wall -Wextra -I"$poison" -I"$src" "$@" -DPELLMARSH_VERSION='"0"')

if printf '#include <allegro.h>\n' | "$cxx" "${flags[@]}" -x c++ - 2>/dev/null; then
    echo "FAIL: the poisoned allegro.h in $poison did not stop a build"
    exit 1
fi

files=("$src"/core/*.cpp "$src"/net/*.cpp)
for f in match_state match_rules replay computer_player sync_test local_match; do
    files+=("$src/match/$f.cpp")
done
failures=0
for f in "${files[@]}"; do
    if ! out=$("$cxx" "${flags[@]}" "$f" 2>&1); then
        echo "FAIL: ${f#"$src"/} does not build without the platform:"
        grep -m3 -E 'error|required from' <<<"$out"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "${#files[@]} files of the deterministic part build with no Allegro"
exit $((failures > 0))
