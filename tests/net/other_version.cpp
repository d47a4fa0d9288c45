// The version a game of the past would say it is, in place of this build's own.
#include "core/version.h"

const char *game_version() {
    return "0.9.0";
}
