// The rules, the replay reader and the sync test built once more with no optimisation at all,
// checking replays as `pellmarsh --replay=FILE --check` does: a result that hung on how a build
// optimises would come out otherwise here.
//   pellmarsh_replay_check_o0 FILE...
#include "match/replay_files.h"

#include <cstdio>

int main(int argc, char **argv) {
    int status = argc > 1 ? 0 : 2;
    for (int i = 1; i < argc; ++i) {
        Replay r;
        std::string error, line;
        if (!read_replay_file(argv[i], r, error)) {
            std::printf("%s\n", error.c_str());
            status = 1;
            continue;
        }
        if (!check_replay(r, line))
            status = 1;
        std::printf("%s: %s\n", argv[i], line.c_str());
    }
    return status;
}
