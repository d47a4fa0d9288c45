#!/usr/bin/env bash
# scripts/check-includes.sh passes the game's own src/, and names each include that points up,
# sideways or into a folder it does not know in a small tree made to break the rule.
#   tests/build/include_order.sh PATH/TO/check-includes.sh PATH/TO/src
set -uo pipefail
check=${1:?usage: include_order.sh CHECK_SCRIPT SRC_DIR}
src=${2:?usage: include_order.sh CHECK_SCRIPT SRC_DIR}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

if ! out=$("$check" "$src"); then
    echo "FAIL: the game's own src/ breaks the include order:"
    echo "$out"
    failures=$((failures + 1))
fi

mkdir -p "$tmp"/{app,screens,match,net,shell,audio,core,video,extra}
printf '#include "shell/game.h"\n#include "audio/audio.h"\n' >"$tmp/match/ok.cpp"
printf '#include "screens/intro.h"\n#include "match/match.h"\n#include "net/link.h"\n' >"$tmp/app/ok.cpp"
printf '#include "shell/controls.h"\n#include "match/match.h"\n#include "core/core.h"\n' >"$tmp/net/ok.cpp"
printf '#include "net/protocol.h"\n#include "screens/intro.h"\n' >"$tmp/net/up.cpp"
printf '#include "net/link.h"\n' >"$tmp/match/up.cpp"
printf '#include "audio/audio.h"\n' >"$tmp/core/sideways.cpp"
printf '#include <allegro.h>\n#include "generated_icon.h"\n' >"$tmp/shell/ok.cpp"
printf '#include "audio/audio.h"\n\n#include "match/match.h"\n' >"$tmp/shell/up.cpp"
printf '#include "screens/intro.h"\n' >"$tmp/match/sideways.h"
printf '#include "shell/game.h"\n' >"$tmp/audio/up.cpp"
printf '#include "video/video_writer.h"\n' >"$tmp/match/ok.h"
printf '#include "match/replay.h"\n' >"$tmp/video/up.cpp"
printf '#include "shell/game.h"\n' >"$tmp/extra/unknown.cpp"
out=$("$check" "$tmp") && {
    echo "FAIL: a tree with upward includes passed"
    failures=$((failures + 1))
}
expected="shell/up.cpp:3: shell/ includes match/match.h, which is not below it
match/sideways.h:1: match/ includes screens/intro.h, which is not below it
net/up.cpp:2: net/ includes screens/intro.h, which is not below it
match/up.cpp:1: match/ includes net/link.h, which is not below it
core/sideways.cpp:1: core/ includes audio/audio.h, which is not below it
audio/up.cpp:1: audio/ includes shell/game.h, which is not below it
video/up.cpp:1: video/ includes match/replay.h, which is not below it
extra/unknown.cpp:1: shell/game.h: a folder the house does not know (add it to check-includes.sh)"
if [ "$(sort <<<"$out")" != "$(sort <<<"$expected")" ]; then
    echo "FAIL: the broken tree was reported as"
    echo "$out"
    echo "instead of"
    echo "$expected"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "include order: the game's src/ and the broken tree judged right"
exit $((failures > 0))
