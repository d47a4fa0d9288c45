// The matches kept, as the Replays menu lists them: the last one played and those of this run's
// record folder, newest first.
#pragma once

#include "match/replay.h"

#include <string>
#include <vector>

struct KeptReplay {
    std::string path;
    // When the match ended: the moment in its name for a recorded one, the file's time for the
    // last one. Unix time in milliseconds.
    long long unix_ms = 0;
    bool readable = false;
    Replay replay;
    // For a file that cannot be read: why, without its path.
    std::string error;
};

// The moment a name made by timed_replay_name stands for; false for any other name.
bool time_of_replay_name(const std::string &name, long long &unix_ms);

// last.replay and the replays of the record folder, the newest `most`, newest first. The last
// replay is left out when the record folder holds the same match.
std::vector<KeptReplay> kept_replays(size_t most);
