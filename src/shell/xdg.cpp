#include "shell/xdg.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

std::string xdg_game_folder(const char *variable, const char *fallback) {
    const char *base = std::getenv(variable);
    if (base && base[0] == '/')
        return std::string(base) + "/pellmarsh";
    const char *home = std::getenv("HOME");
    if (home && home[0])
        return std::string(home) + "/" + fallback + "/pellmarsh";
    return "";
}

bool make_folders(const std::string &dir, std::string &error) {
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at < dir.size() && dir[at] != '/')
            continue;
        const std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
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
