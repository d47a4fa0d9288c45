#!/usr/bin/env bash
# The command line is answered before the display is touched: with no X display at all, --help
# and --version print on stdout and exit 0, a mistake prints two lines on stderr and exits 2.
#   command_line.sh GAME_BINARY
set -u
source "$(dirname "$0")/lib.sh"
game=${1:?usage: command_line.sh GAME_BINARY}
e2e_init
unset DISPLAY
TRY="Try 'pellmarsh --help' for more information."

# ARGS (one string, split by the shell) | exit status | first line of stdout | stderr, lines joined by "/"
cases=(
    "--help|0|Usage: pellmarsh [OPTION]...|"
    "-h --window|0|Usage: pellmarsh [OPTION]...|"
    "--version|0|pellmarsh 1.0.0|"
    "--bogus|2||pellmarsh: unrecognized option '--bogus'/$TRY"
    "--scale=7|2||pellmarsh: invalid scale '7'; give a whole number from 1 to 4/$TRY"
    "--window extra|2||pellmarsh: unexpected argument 'extra'/$TRY"
    "--computer=expert|2||pellmarsh: invalid level 'expert'; give easy, normal or hard/$TRY"
)
for c in "${cases[@]}"; do
    IFS='|' read -r args status out err <<<"$c"
    # shellcheck disable=SC2086 # the arguments are meant to be split
    (cd "$E2E_REPO_ROOT" && exec "$game" $args) >"$E2E_TMP/out.log" 2>"$E2E_TMP/err.log"
    got=$?
    [ "$got" -eq "$status" ] || e2e_fail "'$args': exit status $got, expected $status"
    [ "$(head -1 "$E2E_TMP/out.log")" = "$out" ] || e2e_fail "'$args': stdout $(head -3 "$E2E_TMP/out.log")"
    [ "$(paste -sd/ "$E2E_TMP/err.log")" = "$err" ] || e2e_fail "'$args': stderr $(cat "$E2E_TMP/err.log")"
done
# After one line per option, the help names the controls.
"$game" --help | grep -q "^Player 1: arrow keys" || e2e_fail "--help does not name the controls"
e2e_log "${#cases[@]} command lines answered without a display"
