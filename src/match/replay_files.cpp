// Replays on the disk: read with suspicion, written whole or not at all, and every match played
// kept as the last one and, on request, in a folder of its own.
#include "match/replay_files.h"

#include "shell/whole_file.h"
#include "shell/xdg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

bool fail(std::string &error, std::string what) {
    error = std::move(what);
    return false;
}

std::string record_folder;

long long unix_ms_now() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

bool read_replay_file(const std::string &path, Replay &r, std::string &error) {
    // Not blocking: a FIFO given as the file must not hang the game before its window opens.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(error, path + ": " + std::strerror(errno));
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int saved = errno;
        ::close(fd);
        return fail(error, path + ": " + std::strerror(saved));
    }
    if (!S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        return fail(error, path + (folder ? ": is a folder, not a replay" : ": is not a file"));
    }
    // One byte more than the largest replay tells a file that is too large without reading it.
    uint8_t buffer[REPLAY_MAX_BYTES + 1];
    size_t size = 0;
    while (size < sizeof buffer) {
        ssize_t n = ::read(fd, buffer + size, sizeof buffer - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int saved = errno;
            ::close(fd);
            return fail(error, path + ": " + std::strerror(saved));
        }
        if (n == 0)
            break;
        size += static_cast<size_t>(n);
    }
    ::close(fd);
    if (size > REPLAY_MAX_BYTES)
        return fail(error, path + ": too large for a replay (more than " +
                               std::to_string(REPLAY_MAX_BYTES) + " bytes)");
    if (!decode_replay(buffer, size, r, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool write_replay_file(const std::string &path, const Replay &r, std::string &error) {
    // A replay is made to be shared: readable as any new file.
    const std::vector<uint8_t> bytes = encode_replay(r);
    return write_whole_file(path, bytes.data(), bytes.size(), 0, error);
}

bool write_new_replay_file(const std::string &path, const Replay &r, bool &taken,
                           std::string &error) {
    taken = false;
    std::string temp;
    const std::vector<uint8_t> bytes = encode_replay(r);
    if (!write_temp_beside(path, bytes.data(), bytes.size(), 0, temp, error))
        return false;
    // A link is made only where no file is: a replay of the same moment is never overwritten.
    const bool linked = ::link(temp.c_str(), path.c_str()) == 0;
    const int saved = errno;
    ::unlink(temp.c_str());
    if (!linked) {
        taken = saved == EEXIST;
        return fail(error, path + ": cannot write: " + std::strerror(saved));
    }
    return true;
}

std::string replay_state_folder() {
    return xdg_game_folder("XDG_STATE_HOME", ".local/state");
}

void set_record_folder(const std::string &dir) {
    record_folder = dir;
}

const std::string &record_folder_in_use() {
    return record_folder;
}

std::string timed_replay_name(long long unix_ms) {
    const time_t seconds = static_cast<time_t>(unix_ms / 1000);
    struct tm utc;
    gmtime_r(&seconds, &utc);
    char name[64];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d_%02d-%02d-%02d.%03lldZ.replay",
                  utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                  utc.tm_sec, unix_ms % 1000);
    return name;
}

void keep_replay(const Replay &r) {
    std::string error;
    const std::string folder = replay_state_folder();
    if (folder.empty())
        error = "no home folder to keep the last replay in";
    else if (make_folders(folder, error))
        write_replay_file(folder + "/last.replay", r, error);
    if (!error.empty())
        std::fprintf(stderr, "pellmarsh: cannot keep the replay: %s\n", error.c_str());
    if (record_folder.empty())
        return;
    long long ms = unix_ms_now();
    // Two matches ended within one millisecond take the next free one, keeping their order.
    constexpr int TRIES = 100;
    for (int i = 0; i < TRIES; ++i, ++ms) {
        bool taken = false;
        error.clear();
        if (write_new_replay_file(record_folder + "/" + timed_replay_name(ms), r, taken, error) ||
            !taken)
            break;
    }
    if (!error.empty())
        std::fprintf(stderr, "pellmarsh: cannot record the match: %s\n", error.c_str());
}

void keep_disagreement(const Replay &r) {
    std::string error;
    const std::string folder = replay_state_folder();
    const std::string path = folder + "/disagreement-" + timed_replay_name(unix_ms_now());
    if (!folder.empty() && make_folders(folder, error) && write_replay_file(path, r, error))
        std::fprintf(stderr, "pellmarsh: the two games disagree; this game's replay is %s\n",
                     path.c_str());
    else
        std::fprintf(stderr, "pellmarsh: the two games disagree; cannot keep the replay: %s\n",
                     folder.empty() ? "no home folder" : error.c_str());
}
