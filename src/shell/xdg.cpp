#include "shell/xdg.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

std::string home_folder() {
    const char *home = std::getenv("HOME");
    return home ? home : "";
}

// $VARIABLE, or ~/FALLBACK when the variable is unset, empty or relative; "" with no home.
std::string base_folder(const char *variable, const char *fallback) {
    const char *base = std::getenv(variable);
    if (base && base[0] == '/')
        return base;
    const std::string home = home_folder();
    return home.empty() ? "" : home + "/" + fallback;
}

// The folder one line of user-dirs.dirs names for `key` ("XDG_VIDEOS_DIR="), in the two forms
// its rules allow, "$HOME/Path" and "/Path", with the backslash escapes xdg-user-dirs-update
// writes; "" for a line that is not such an entry.
std::string user_dirs_entry(const std::string &line, const std::string &key,
                            const std::string &home) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
        return "";
    const std::string value = line.substr(start + key.size());
    if (value.size() < 2 || value[0] != '"')
        return "";
    size_t at = 1;
    std::string path;
    const std::string home_mark = "$HOME";
    if (value.compare(at, home_mark.size(), home_mark) == 0 &&
        (value[at + home_mark.size()] == '/' || value[at + home_mark.size()] == '"')) {
        path = home;
        at += home_mark.size();
    } else if (value[at] != '/') {
        return "";
    }
    for (; at < value.size(); ++at) {
        if (value[at] == '"')
            break;
        if (value[at] == '\\' && at + 1 < value.size())
            ++at;
        path += value[at];
    }
    if (at == value.size() || path.empty())
        return "";
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string xdg_game_folder(const char *variable, const char *fallback) {
    const std::string base = base_folder(variable, fallback);
    return base.empty() ? "" : base + "/pellmarsh";
}

std::string user_videos_folder() {
    const std::string home = home_folder();
    if (home.empty())
        return "";
    std::string found;
    std::ifstream in(base_folder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    std::string line;
    // The last entry stands, as in the shell that sources the file.
    while (std::getline(in, line)) {
        const std::string entry = user_dirs_entry(line, "XDG_VIDEOS_DIR=", home);
        if (!entry.empty())
            found = entry;
    }
    return found.empty() ? home + "/Videos" : found;
}

bool make_folders(const std::string &dir, std::string &error, mode_t mode) {
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at < dir.size() && dir[at] != '/')
            continue;
        const std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
            error = part + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = dir + ": not a folder";
        return false;
    }
    return true;
}
