#!/usr/bin/env bash
# Builds the Debian package in a build tree of its own, compiled as Debian compiles its archive:
# the flags come from dpkg-buildflags with every hardening feature, at the distribution's -O2, so
# nothing of the developer build (its -O3, its cache) reaches the package, and the other way round.
#   build-package.sh [BUILD_DIR [JOBS]]    leaves BUILD_DIR/pellmarsh_<version>_<arch>.deb and
#                                          pellmarsh-lobby_<version>_<arch>.deb, and no others
# Run from the source root it is given as its working folder: dpkg-buildflags maps that folder
# to "." in debug paths, so the same commit built in two folders gives the same bytes.
set -euo pipefail
build=${1:-build-package}
jobs=${2:-2}
cd "$(dirname "$0")/.."

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# Debian 12's dpkg-buildflags leaves out two protections its compiler has: stack-clash
# protection, and on x86 control-flow protection, whose marking the linker only sets when told
# to, since the C runtime's start files lack it.
export DEB_CFLAGS_MAINT_APPEND=-fstack-clash-protection DEB_CXXFLAGS_MAINT_APPEND=-fstack-clash-protection
case "$(dpkg-architecture -qDEB_HOST_ARCH_CPU)" in
amd64 | i386)
    DEB_CFLAGS_MAINT_APPEND+=" -fcf-protection" DEB_CXXFLAGS_MAINT_APPEND+=" -fcf-protection"
    export DEB_LDFLAGS_MAINT_APPEND="-Wl,-z,ibt,-z,shstk"
    ;;
esac
eval "$(dpkg-buildflags --export=sh)"

# Time stamps in the package are those of the last commit unless the caller fixed one.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || stat -c %Y CMakeLists.txt)
fi
export SOURCE_DATE_EPOCH

# CMake has no CPPFLAGS of its own, so they go with the compiler flags. Passed on every run, they
# replace whatever an earlier configure of this tree cached. Build type None adds no flags.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_C_FLAGS="$CPPFLAGS $CFLAGS" -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_MODULE_LINKER_FLAGS="$LDFLAGS" -DPELLMARSH_PNG_ICONS=ON -DPELLMARSH_TESTS=OFF \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON --no-warn-unused-cli >/dev/null
# Only what the packages install: the game, the lobby and the files beside them, not the tests
# and tools.
cmake --build "$build" -j "$jobs" --target pellmarsh pellmarsh-lobby pellmarsh_install_files
# Packages of an earlier version go, so that the tree holds one of each to install.
rm -f "$build"/pellmarsh_*.deb "$build"/pellmarsh-lobby_*.deb
cd "$build" && cpack -G DEB
