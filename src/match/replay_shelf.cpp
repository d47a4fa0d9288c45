#include "match/replay_shelf.h"

#include "match/replay_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr char REPLAY_SUFFIX[] = ".replay";

bool ends_with(const std::string &s, const std::string &end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

void read_kept(KeptReplay &k) {
    k.readable = read_replay_file(k.path, k.replay, k.error);
    // The list names the file by its time: its path would only crowd the line.
    const std::string prefix = k.path + ": ";
    if (k.error.rfind(prefix, 0) == 0)
        k.error = k.error.substr(prefix.size());
}

} // namespace

bool time_of_replay_name(const std::string &name, long long &unix_ms) {
    struct tm utc = {};
    int ms = 0;
    char end[16] = {};
    if (std::sscanf(name.c_str(), "%4d-%2d-%2d_%2d-%2d-%2d.%3dZ%15s", &utc.tm_year, &utc.tm_mon,
                    &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &ms, end) != 8 ||
        std::string(end) != REPLAY_SUFFIX)
        return false;
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    unix_ms = static_cast<long long>(timegm(&utc)) * 1000 + ms;
    return true;
}

std::vector<KeptReplay> kept_replays(size_t most) {
    std::vector<KeptReplay> kept;
    const std::string &folder = record_folder_in_use();
    if (!folder.empty()) {
        if (DIR *dir = opendir(folder.c_str())) {
            while (const dirent *e = readdir(dir)) {
                KeptReplay k;
                if (ends_with(e->d_name, REPLAY_SUFFIX) &&
                    time_of_replay_name(e->d_name, k.unix_ms)) {
                    k.path = folder + "/" + e->d_name;
                    kept.push_back(k);
                }
            }
            closedir(dir);
        }
    }
    std::sort(kept.begin(), kept.end(),
              [](const KeptReplay &a, const KeptReplay &b) { return a.unix_ms > b.unix_ms; });
    if (kept.size() > most)
        kept.resize(most);
    for (KeptReplay &k : kept)
        read_kept(k);

    const std::string state = replay_state_folder();
    struct stat st;
    KeptReplay last;
    last.path = state + "/last.replay";
    if (!state.empty() && stat(last.path.c_str(), &st) == 0) {
        last.unix_ms =
            static_cast<long long>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
        read_kept(last);
        // Kept in the record folder too as the run's newest match.
        const std::vector<uint8_t> last_bytes = last.readable ? encode_replay(last.replay)
                                                               : std::vector<uint8_t>();
        const bool recorded =
            last.readable && std::any_of(kept.begin(), kept.end(), [&](const KeptReplay &k) {
                return k.readable && encode_replay(k.replay) == last_bytes;
            });
        if (!recorded) {
            const auto at = std::find_if(kept.begin(), kept.end(), [&](const KeptReplay &k) {
                return k.unix_ms < last.unix_ms;
            });
            kept.insert(at, last);
        }
    }
    if (kept.size() > most)
        kept.resize(most);
    return kept;
}
