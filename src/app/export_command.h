// pellmarsh --replay FILE --export=OUT: the replay written as a video, with no display and no
// sound card, and the process's exit status.
#pragma once

#include "match/replay.h"
#include "shell/options.h"

int run_export(const Settings &settings, const Replay &replay);
