/*
 * Hands out the build's version string; compiling fails without one.
 */
#include "core/version.h"

#ifndef PELLMARSH_VERSION
#error "PELLMARSH_VERSION comes from the build"
#endif

const char *game_version() {
    return PELLMARSH_VERSION;
}
