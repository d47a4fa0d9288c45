#include "app/online_menus.h"

#include "app/menus.h"
#include "app/online.h"
#include "app/online_lobby.h"
#include "screens/address_entry.h"
#include "screens/code_entry.h"
#include "screens/joining_screen.h"
#include "screens/lan_games.h"
#include "screens/online_menu.h"
#include "shell/config_file.h"
#include "shell/game.h"
#include "shell/steady_clock.h"

namespace {

Settings offered;
OnlineConfig config;

uint8_t our_kind() {
    return static_cast<uint8_t>(offered.computer);
}

// The settings of --host or --room, with the lobby the file or the build names.
Settings through_lobby(OnlineRole role, const std::string &room) {
    Settings s = offered;
    s.online = role;
    s.room = room;
    settle_lobby(s, config);
    return s;
}

// The menu of the game online, once hosting or joined, until it is left. The other machine
// gone says how on the Online screen.
OnlineEnd play_here(const ScreenSet &screens) {
    std::string why;
    const OnlineEnd how = play_online(screens, why);
    if (how == OnlineEnd::OtherGone)
        online_menu_note = why;
    return how;
}

OnlineEnd host(const ScreenSet &screens) {
    std::string error;
    if (!host_online(through_lobby(OnlineRole::Host, ""), error)) {
        online_menu_note = error;
        return OnlineEnd::Left;
    }
    return play_here(screens);
}

// A join's road: the screen that chooses where, then the join on its screen, and after a join
// that failed (or was given up) that first screen again, to mend what was typed, until it goes
// back or a join gets through.
OnlineEnd join_from(const ScreenSet &screens, const Screen &chooser, bool (*start)(),
                    const char *title) {
    for (;;) {
        run_screen(chooser);
        if (close_requested || !start())
            return OnlineEnd::Left;
        joining_title = title;
        run_screen(joining_screen);
        if (close_requested)
            return OnlineEnd::Closed;
        if (joining.phase == Joining::Phase::Joined) {
            if (!joining.lobby_name.empty())
                joined_through_lobby(joining);
            joined_online(offered, joining.named);
            return play_here(screens);
        }
    }
}

// Each join starts from what its screen chose; false when it went back. A join that cannot start
// says why on the joining screen as one that failed on the way does.
bool start_by_code() {
    if (!code_entry_chosen)
        return false;
    const Settings s = through_lobby(OnlineRole::Join, room_code_text(code_entry_code));
    if (s.lobby_host.empty()) {
        joining = Joining{};
        joining.error = joining.gist =
            "no lobby named: lobby = HOST under [online] in " + config_file_name();
    } else {
        join_by_code(joining, online_link(), s.lobby_host, static_cast<uint16_t>(s.lobby_port),
                     code_entry_code, our_kind(), steady_seconds());
    }
    return true;
}

bool start_by_address() {
    if (address_entry_chosen)
        join_by_address(joining, online_link(), address_entry_host, address_entry_port, our_kind(),
                        steady_seconds());
    return address_entry_chosen;
}

bool start_on_this_network() {
    if (!lan_games_choice.empty())
        join_by_address(joining, online_link(), lan_games_choice, lan_games_port, our_kind(),
                        steady_seconds());
    return !lan_games_choice.empty();
}

} // namespace

void offer_online(const Settings &command_line, const OnlineConfig &online) {
    offered = command_line;
    config = online;
}

bool go_online(const ScreenSet &screens) {
    online_menu_note.clear();
    for (;;) {
        run_screen(*screens.menus->online);
        if (close_requested)
            return false;
        OnlineEnd how = OnlineEnd::Left;
        switch (online_menu_choice) {
        case ONLINE_HOST:
            how = host(screens);
            break;
        case ONLINE_CODE:
            clear_field(code_entry_field);
            how = join_from(screens, code_entry_screen, start_by_code, "Join with a code");
            break;
        case ONLINE_NETWORK:
            how = join_from(screens, lan_games_screen, start_on_this_network,
                            "Games on this network");
            break;
        case ONLINE_ADDRESS:
            clear_field(address_entry_field);
            how = join_from(screens, address_entry_screen, start_by_address, "Join by address");
            break;
        default:
            return false;
        }
        if (how == OnlineEnd::Exit)
            return true;
        if (how == OnlineEnd::Closed || close_requested)
            return false;
    }
}
