# shellcheck shell=bash
# What the package and icon checks share. Source it, then call install_test_init once.

fail() {
    echo "$(basename "$0"): FAIL: $*" >&2
    exit 1
}

# Skips (exit 77, for ctest) when one of the named tools is missing; then makes the temp folder
# $tmp, removed at exit.
install_test_init() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || {
            echo "$(basename "$0"): SKIP: $tool is not installed (make test-deps installs it)" >&2
            exit 77
        }
    done
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/pellmarsh-$(basename "$0" .sh).XXXXXX")
    trap 'rm -rf "$tmp"' EXIT
}
