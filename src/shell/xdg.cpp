#include "shell/xdg.h"

#include <cstdlib>

std::string xdg_game_folder(const char *variable, const char *fallback) {
    const char *base = std::getenv(variable);
    if (base && base[0] == '/')
        return std::string(base) + "/pellmarsh";
    const char *home = std::getenv("HOME");
    if (home && home[0])
        return std::string(home) + "/" + fallback + "/pellmarsh";
    return "";
}
