#!/usr/bin/env bash
# The lobby's systemd unit as systemd itself rates it, with no running systemd: an overall
# exposure of 2.0 or lower (a unit with no hardening rates 9.6), and the program it starts is the
# one the package installs.
#   lobby_unit.sh UNIT_FILE
set -u
unit=${1:?usage: lobby_unit.sh UNIT_FILE}
source "$(dirname "$0")/lib.sh"
install_test_init systemd-analyze

# The file's own name is the unit's name, which the rating line gives.
cp "$unit" "$tmp/pellmarsh-lobby.service"
systemd-analyze security --offline=yes "$tmp/pellmarsh-lobby.service" >"$tmp/security.log" 2>&1
exposure=$(sed -n 's/.*Overall exposure level for pellmarsh-lobby.service: \([0-9.]*\).*/\1/p' "$tmp/security.log")
[ -n "$exposure" ] || fail "systemd-analyze gave no rating: $(tail -3 "$tmp/security.log")"
awk -v e="$exposure" 'BEGIN { exit !(e <= 2.0) }' ||
    fail "the unit's exposure is $exposure, above 2.0: $(grep -E '^✗' "$tmp/security.log" | head -5)"
grep -qx 'ExecStart=/usr/games/pellmarsh-lobby' "$unit" ||
    fail "the unit does not start /usr/games/pellmarsh-lobby, where the package puts it"
grep -qx 'DynamicUser=yes' "$unit" || fail "the unit does not run the lobby as a user of its own"
exit 0
