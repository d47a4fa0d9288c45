#!/usr/bin/env bash
# The command line is answered before the display is touched: with no X display at all, --help,
# --version and --print-config print on stdout and exit 0, a mistake prints two lines on stderr
# and exits 2, a configuration file with a mistake in it one line. Online play that cannot start
# (nothing to join, an unknown host, a port taken), a replay cut short and a record folder that
# cannot be made say why in one line and exit 1: about the file or the folder, not the display.
#   command_line.sh GAME_BINARY
set -u
source "$(dirname "$0")/lib.sh"
game=${1:?usage: command_line.sh GAME_BINARY}
e2e_init
unset DISPLAY
# The controls' file of whoever runs the tests stays out of it.
export HOME="$E2E_TMP/home"
unset XDG_CONFIG_HOME
TRY="Try 'pellmarsh --help' for more information."
CFG_HEAD='# Pellmarsh'"'"'s settings, read at start-up from $XDG_CONFIG_HOME/pellmarsh/pellmarsh.cfg'
bad="$E2E_TMP/bad.cfg"
printf '[player2]\nup = W W\n' >"$bad"
cut="$E2E_TMP/cut.replay"
head -c 100 "$E2E_REPO_ROOT/tests/data/replays/two_people.replay" >"$cut"
# A port where nothing answers, and one another program holds (on loopback and every address).
free_port=$((30000 + ($$ % 10000) * 2))
taken_port=$((free_port + 1))
python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("0.0.0.0", int(sys.argv[1])))
time.sleep(30)' "$taken_port" &
holder=$!
trap 'kill $holder 2>/dev/null; e2e_cleanup' EXIT
sleep 0.5

# ARGS (one string, split by the shell) | exit status | first line of stdout | stderr, lines joined by "/"
cases=(
    "--help|0|Usage: pellmarsh [OPTION]...|"
    "-h --window|0|Usage: pellmarsh [OPTION]...|"
    "--version|0|pellmarsh 1.1.0|"
    "--bogus|2||pellmarsh: unrecognized option '--bogus'/$TRY"
    "--scale=7|2||pellmarsh: invalid scale '7'; give a whole number from 1 to 4/$TRY"
    "--window extra|2||pellmarsh: unexpected argument 'extra'/$TRY"
    "--print-config|0|$CFG_HEAD|"
    "--config=$E2E_TMP/none.cfg|2||pellmarsh: configuration file '$E2E_TMP/none.cfg' does not exist/$TRY"
    "--config=$bad --print-config|0|$CFG_HEAD|pellmarsh: $bad: [player2] up: unknown key 'W W'; player 2's up stays W"
    "--computer=expert|2||pellmarsh: invalid level 'expert'; give easy, normal or hard/$TRY"
    "--join=127.0.0.1:$free_port|1||pellmarsh: no game at 127.0.0.1:$free_port"
    "--join=no-such-host..invalid|1||pellmarsh: cannot find the host \"no-such-host..invalid\""
    "--host=$taken_port|1||pellmarsh: cannot host on UDP port $taken_port: it is in use by another program"
    "--join=box:|2||pellmarsh: invalid address 'box:'; give HOST or HOST:PORT, HOST a name or an IPv4 address/$TRY"
    "--host=70000|2||pellmarsh: invalid port '70000'; give a whole number from 1 to 65535/$TRY"
    "--replay=$cut|1||pellmarsh: $cut: the replay is cut short, in its layout"
    "--record=$bad|2||pellmarsh: '$bad' is not a folder to record in/$TRY"
    "--record=$bad/replays|1||pellmarsh: cannot record in $bad/replays: Not a directory"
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
# The user's own file, where XDG_CONFIG_HOME says, is the one printed.
mkdir -p "$E2E_TMP/xdg/pellmarsh"
printf '[player2]\nup = Z\n' >"$E2E_TMP/xdg/pellmarsh/pellmarsh.cfg"
[ "$(XDG_CONFIG_HOME=$E2E_TMP/xdg "$game" --print-config | grep -A1 '^\[player2\]$' | tail -1)" = "up = Z" ] ||
    e2e_fail "--print-config does not show the file under XDG_CONFIG_HOME"
# After one line per option, the help names the controls.
"$game" --help | grep -q "^Player 1: arrow keys" || e2e_fail "--help does not name the controls"
e2e_log "${#cases[@]} command lines answered without a display"
