# shellcheck shell=bash
# What the namespace tests of tests/net share: failures counted as they come, and a bounded wait
# for a line in a log. Source it.

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# Waits up to $2 tenths of a second for the file $1 to hold the text $3.
wait_for() {
    local i
    for ((i = 0; i < $2; i++)); do
        grep -qF -- "$3" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
