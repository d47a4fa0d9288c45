// Replays on disk: read and written whole, never half, and every match of the run kept.
#pragma once

#include "match/replay.h"

#include <string>

// Reads and decodes the file; on failure `error` says, in one line that starts with the path,
// what is wrong with it. Never reads more than a replay can hold, and never waits on a pipe.
bool read_replay_file(const std::string &path, Replay &r, std::string &error);

// Writes the replay to path by way of a new file beside it, renamed over path once it is whole,
// so that a crash or a full disk leaves the old file or the new one, never half of either.
bool write_replay_file(const std::string &path, const Replay &r, std::string &error);
// The same for a file that must not be there yet: false with `taken` set when it is.
bool write_new_replay_file(const std::string &path, const Replay &r, bool &taken,
                           std::string &error);

// $XDG_STATE_HOME/pellmarsh, or ~/.local/state/pellmarsh; "" with no home to find.
std::string replay_state_folder();
// Every match of the run is also kept in this folder ("" for none), under timed_replay_name.
void set_record_folder(const std::string &dir);
const std::string &record_folder_in_use();
// A name that sorts by time: the moment in UTC, to the millisecond.
std::string timed_replay_name(long long unix_ms);
// Keeps a match played: as last.replay in the state folder, and in the record folder if set.
// What cannot be written is said on standard error; the game goes on.
void keep_replay(const Replay &r);
// Keeps the replay of an online match whose two machines came to different states, beside the
// last replay under a name of its own, and says where on standard error, for a bug report.
void keep_disagreement(const Replay &r);
