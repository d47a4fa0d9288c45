#include "app/online.h"

#include "app/online_lobby.h"
#include "audio/audio.h"
#include "core/version.h"
#include "match/computer_player.h"
#include "match/match_screen.h"
#include "net/lan_search.h"
#include "net/link.h"
#include "net/online_match.h"
#include "net/room_code.h"
#include "screens/title_menu.h"
#include "shell/game.h"
#include "shell/palette.h"
#include "shell/steady_clock.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

void send_message(void *link, const NetMessage &m) {
    link_send(*static_cast<NetLink *>(link), m);
}

// Online play on this machine, for the whole run: the link, who this machine is, what the other
// machine asked for, the match under way (or over, its last frames perhaps still owed), and the
// lines the menu says.
struct OnlinePlay {
    NetLink link;
    bool hosting = false;
    int input_delay = NET_DEFAULT_DELAY;
    // Plays this machine's player instead of its person, when asked for.
    ComputerLevel computer = ComputerLevel::Off;
    std::string join_address;
    uint16_t port = NET_DEFAULT_PORT;
    uint32_t matches_started = 0;

    // The other machine asked for a match while none runs: the screen in hand gives way to it.
    bool start_asked = false;
    // The Start of the next match: the one the host sent, or the one the joiner received.
    std::optional<NetMessage> start;
    std::unique_ptr<OnlineMatch> match;
    bool match_running = false;
    double match_ended_at = 0;
    double last_send = 0;

    // A joined game whose host went: the line it ends with, and its exit status.
    std::string host_gone;
    int status = 0;

    // The menu's lines: which side this machine plays, the note, and one that stands in for the
    // note a while after something happened.
    std::string side;
    std::string note;
    std::string passing_note;
    double passing_until = 0;
    // The machine's addresses, asked for once a second: the menu draws its note every frame.
    std::string addresses;
    double addresses_asked = -1;

    int local() const { return hosting ? 0 : 1; }
    std::string other_player() const { return hosting ? "player 2" : "player 1"; }
    void say_for_a_while(const std::string &what) {
        passing_note = what;
        passing_until = steady_seconds() + 4;
    }
};

OnlinePlay play;

// --- The online match on the match screen ---

// The joiner's START waits this long for the host's Start.
constexpr int START_WAIT_TICKS = 5 * TICK_RATE;
// Waiting for the other machine this long is said on the screen.
constexpr int SAY_WAITING_TICKS = TICK_RATE;

class OnlineDriver : public MatchDriver {
  public:
    MatchEnd outcome = MatchEnd::None;

    void begin(MatchState &match) override {
        // Escape held into the match must be let go before it leaves it.
        esc_was_down = true;
        outcome = MatchEnd::None;
        keep_ = Keep::Nothing;
        notice_.clear();
        ticks_waiting_start_ = 0;
        waiting_ticks_ = 0;
        paused_ = false;
        pause_wanted_ = false;
        leave_wanted_ = false;
        awaiting_start_ = !play.start;
        if (!awaiting_start_)
            start(match);
    }

    DriverTick tick(MatchState &match, const TickAsks &asks) override {
        DriverTick out;
        if (outcome != MatchEnd::None)
            return out;
        if (awaiting_start_) {
            if (play.start)
                start(match);
            else if (++ticks_waiting_start_ > START_WAIT_TICKS ||
                     play.link.state != LinkState::Connected)
                end(out, MatchEnd::Broken, "the host did not start the match");
            return out;
        }
        if (!play.match->ok()) {
            end(out, MatchEnd::Broken, "the host's match could not be read");
            return out;
        }
        OnlineMatch &m = *play.match;
        take_asks(m, asks, out);
        if (m.wants_local_frame()) {
            NetFrame f;
            f.controls = play.computer != ComputerLevel::Off ? computer_decide(mind_, m.state())
                                                             : asks.controls(0);
            f.pause = pause_wanted_;
            f.leave = leave_wanted_;
            pause_wanted_ = false;
            m.add_local_frame(f);
        }
        const OnlineStep step = m.step();
        match = m.state();
        out.events = step.events;
        paused_ = step.what == SessionStep::Paused;
        out.paused = paused_;
        waiting_ticks_ = step.what == SessionStep::Waiting ? waiting_ticks_ + 1 : 0;
        // The link's own clock has found the other side silent long enough already: the menu
        // says how it went.
        if (play.link.state != LinkState::Connected) {
            end(out, MatchEnd::Broken, "");
        } else if (step.what == SessionStep::Disagree) {
            keep_ = Keep::Disagreement;
            end(out, MatchEnd::Broken, "the two games disagree");
        } else if (step.what == SessionStep::Ended && m.finished()) {
            keep_ = Keep::Replay;
            end(out, match.match_over ? MatchEnd::TimeUp : MatchEnd::Left, "");
        }
        return out;
    }

    // As the host's Start said, through the final scores after the match too.
    ComputerLevel played_by(int p) const override { return sides_[p]; }

    bool awaiting_start() const { return awaiting_start_; }

    bool shows_field() const override { return !awaiting_start_; }

    std::string centre_line() const override {
        if (awaiting_start_ && notice_.empty())
            return "starting the match ...";
        return notice_;
    }

    // Waiting for the other machine for a second, or not hearing from it for two.
    std::string foot_line() const override {
        if (waiting_ticks_ > SAY_WAITING_TICKS ||
            link_silent_seconds(play.link) >= NET_QUIET_SECONDS)
            return "waiting for " + play.other_player() + " ...";
        return "";
    }

    Keep keep(const MatchState &, Replay &out) const override {
        if (keep_ == Keep::Replay)
            out = play.match->replay();
        else if (keep_ == Keep::Disagreement)
            out = play.match->disagreement();
        return keep_;
    }

  private:
    void start(MatchState &match) {
        awaiting_start_ = false;
        play.match =
            std::make_unique<OnlineMatch>(*play.start, play.local(), send_message, &play.link);
        play.start.reset();
        if (play.match->ok()) {
            match = play.match->state();
            for (int p = 0; p < PLAYER_COUNT; ++p)
                sides_[p] = play.match->played_by(p);
            link_set_in_match(play.link, true);
        }
        mind_ = new_computer_mind(play.computer, play.local());
    }

    // Paused, a player here may go on, or leave: leaving from a pause goes on for the few ticks
    // the leave takes to count on both machines.
    void take_asks(OnlineMatch &m, const TickAsks &asks, DriverTick &out) {
        if (asks.pause)
            pause_wanted_ = true;
        const bool leave = asks.leave_pressed();
        if (leave)
            leave_wanted_ = true;
        if (paused_ && (asks.go_on || leave)) {
            m.resume();
            out.resumed = asks.go_on;
        }
    }

    void end(DriverTick &out, MatchEnd how, const std::string &notice) {
        outcome = how;
        out.end = how;
        notice_ = notice;
    }

    ComputerMind mind_;
    ComputerLevel sides_[PLAYER_COUNT] = {ComputerLevel::Off, ComputerLevel::Off};
    Keep keep_ = Keep::Nothing;
    std::string notice_;
    bool awaiting_start_ = false;
    int ticks_waiting_start_ = 0;
    int waiting_ticks_ = 0;
    bool paused_ = false;
    bool pause_wanted_ = false;
    bool leave_wanted_ = false;
};

OnlineDriver online_driver;

// --- The connection, heard once a pass on every screen ---

void take(const NetMessage &m) {
    switch (m.type) {
    case NetType::StartRequest:
        if (play.hosting && !play.match_running)
            play.start_asked = true;
        break;
    case NetType::Start:
        // Taken on the menus, or by a match screen still waiting for it after our own START.
        if (!play.hosting && (!play.match_running || online_driver.awaiting_start())) {
            play.start = m;
            play.start_asked = !play.match_running;
        }
        break;
    case NetType::Frames:
    case NetType::Hash:
    case NetType::Resume:
        if (play.match)
            play.match->receive(m);
        break;
    default:
        break;
    }
}

// What happened on the link while no match runs (a match in hand learns of it there, and the
// menu after it says how it went).
void hear(const LinkEvent &e) {
    if (!play.hosting) {
        if (e.type == LinkEventType::Lost) {
            play.host_gone = "the connection to player 1 was lost";
            play.status = 1;
        } else if (e.type == LinkEventType::Left || e.type == LinkEventType::Refused) {
            play.host_gone = "player 1 ended the game";
        }
        return;
    }
    switch (e.type) {
    case LinkEventType::Joined:
        play.say_for_a_while("player 2 has joined");
        return;
    case LinkEventType::Lost:
        play.say_for_a_while("the connection to player 2 was lost");
        break;
    case LinkEventType::Left:
        play.say_for_a_while("player 2 left");
        break;
    case LinkEventType::Refused:
        // Both versions on standard error, in full; the screen has room for the gist.
        std::fprintf(stderr, "pellmarsh: refused a player: %s\n", refusal_text(e).c_str());
        play.say_for_a_while("refused pellmarsh " + e.their_version + ":\nthis is pellmarsh " +
                             game_version());
        break;
    case LinkEventType::ProbeAnswered:
        return;
    }
    // A host whose player has gone, or who refused one, waits for the next, with a fresh room
    // at the lobby: the old one had its player.
    link_drop_peer(play.link);
    lobby_player_gone(play.link);
}

// A match over, its last frames sent while the other machine may lack some, a tick apart and
// for as long as a link that hears nothing would stand.
void send_owed_frames() {
    const double now = steady_seconds();
    if (!play.match || play.match_running || now - play.last_send <= 1.0 / TICK_RATE)
        return;
    play.last_send = now;
    if (play.match->owes_frames() && play.link.state == LinkState::Connected &&
        now - play.match_ended_at < NET_LOST_SECONDS)
        play.match->send_frames();
    else
        play.match.reset();
}

// Once a pass, on every screen: the connection kept alive and its messages taken. True when the
// screen in hand must give way: the other machine asked for a match, or a joiner's host went.
bool pump() {
    link_service(play.link);
    lobby_pump(play.link);
    NetMessage m;
    while (link_receive(play.link, m))
        take(m);
    LinkEvent e;
    while (!play.match_running && link_event(play.link, e))
        hear(e);
    send_owed_frames();
    return !play.match_running && (play.start_asked || !play.host_gone.empty());
}

// "at 192.168.1.20, 10.0.0.5": the machine's addresses, asked for once a second, since the menu
// draws its note every frame; "" when it has none but the loopback.
const std::string &addresses_line() {
    if (play.addresses_asked < 0 || steady_seconds() - play.addresses_asked >= 1) {
        play.addresses_asked = steady_seconds();
        play.addresses.clear();
        for (const std::string &a : link_local_addresses())
            play.addresses += (play.addresses.empty() ? "at " : ", ") + a;
    }
    return play.addresses;
}

MenuNote menu_note() {
    const int local = play.local();
    play.side = std::string("you play ") + current_palette().player_colour_name[local] +
                ", player " + std::to_string(local + 1);
    const std::string lobby = lobby_host_line();
    // Hosting through a lobby, the note names the room: where this machine is found on the
    // networks it is on goes under the side.
    if (play.hosting && play.link.state != LinkState::Connected && !lobby.empty() &&
        !addresses_line().empty())
        play.side += "\n" + addresses_line();
    MenuNote lines;
    lines.under_entries = play.side.c_str();
    if (!play.passing_note.empty() && steady_seconds() < play.passing_until) {
        lines.note = play.passing_note.c_str();
        return lines;
    }
    const std::string how = lobby_joined_line(play.link);
    if (!play.hosting) {
        play.note = "joined to " + play.join_address + (how.empty() ? "" : "\n" + how);
    } else if (play.link.state == LinkState::Connected) {
        const std::string from = link_peer_address(play.link);
        play.note = "player 2 is here, from " + from.substr(0, from.find(':')) +
                    (how.empty() ? "" : "\n" + how);
    } else if (!lobby.empty()) {
        play.note = "waiting for a player on port " + std::to_string(play.port) + "\n" + lobby;
    } else {
        play.note = "waiting for a player on port " + std::to_string(play.port);
        if (!addresses_line().empty())
            play.note += "\n" + addresses_line();
    }
    lines.note = play.note.c_str();
    return lines;
}

// The host deals a match and tells the joiner; the joiner's START asks the host to.
bool start_from_host() {
    if (play.link.state != LinkState::Connected) {
        play.say_for_a_while("no player yet");
        return false;
    }
    const uint8_t kinds[PLAYER_COUNT] = {static_cast<uint8_t>(play.computer), play.link.peer_kind};
    const NetMessage m =
        start_message(++play.matches_started, deal_layout(), kinds, play.input_delay);
    link_send(play.link, m);
    play.start = m;
    return true;
}

void ask_host_to_start() {
    NetMessage m;
    m.type = NetType::StartRequest;
    link_send(play.link, m);
}

void play_online_match(const ScreenSet &screens) {
    play.start_asked = false;
    play_music(MUS_STORY);
    drive_match(&online_driver);
    play.match_running = true;
    run_screen(*screens.match);
    play.match_running = false;
    play.match_ended_at = steady_seconds();
    link_set_in_match(play.link, false);
    keep_shown_match();
    if (!close_requested && online_driver.outcome == MatchEnd::TimeUp) {
        match_over = true;
        run_screen(*screens.final_scores);
    }
    drive_match(nullptr);
    if (close_requested)
        return;
    // A host whose player went during the match says on its menu how, as it would there.
    pump();
}

void clear_menu_flags() {
    quit_requested = false;
    menu_confirmed = false;
    instructions_chosen = false;
    match_over = false;
}

// Hosting on the port, through the lobby `settings` names if any.
bool host(const Settings &settings, std::string &error) {
    play.hosting = true;
    play.port = static_cast<uint16_t>(settings.port ? settings.port : NET_DEFAULT_PORT);
    return link_host(play.link, play.port, static_cast<uint8_t>(play.computer), error) &&
           lobby_start_hosting(play.link, settings, error);
}

// Online play afresh, as `settings` asks for it, over the link as it stands: a join from the
// menus has connected it already.
void take_settings(const Settings &settings) {
    const NetLink link = play.link;
    play = OnlinePlay{};
    play.link = link;
    play.computer = settings.computer;
    if (settings.input_delay >= 0)
        play.input_delay = settings.input_delay;
}

// The menu cut to Start, Instructions and Exit, with the lines of online play, and the link kept
// alive on every screen, until end_online.
void begin_online() {
    set_pass_hook(pump);
    set_menu_note(menu_note);
    use_online_title_menu(true);
}

// The title menu as the hub, as offline, with every match played online: START on either machine
// starts it on both, the host dealing. Until the menu is left, the window closes, or a joiner's
// host goes.
void play_online_from_menu(const ScreenSet &screens) {
    for (;;) {
        if (close_requested || !play.host_gone.empty())
            break;
        if (!play.start_asked)
            run_screen(*screens.title_menu);
        if (close_requested || !play.host_gone.empty())
            break;
        const bool asked_by_other = play.start_asked;
        if (!asked_by_other) {
            if (quit_requested)
                break;
            if (instructions_chosen) {
                run_screen(*screens.instructions);
                clear_menu_flags();
                continue;
            }
        }
        clear_menu_flags();
        if (play.hosting && !start_from_host()) {
            play.start_asked = false;
            continue;
        }
        if (!play.hosting && !asked_by_other)
            ask_host_to_start();
        play_online_match(screens);
        if (close_requested)
            break;
        clear_menu_flags();
    }
}

// Everything online closed (a host's room given up too), the menu whole again.
void end_online() {
    set_pass_hook(nullptr);
    set_menu_note(nullptr);
    use_online_title_menu(false);
    lobby_stop(play.link);
    link_close(play.link);
}

} // namespace

int open_online(const Settings &settings) {
    take_settings(settings);
    const auto kind = static_cast<uint8_t>(play.computer);
    const uint16_t port = static_cast<uint16_t>(settings.port ? settings.port : NET_DEFAULT_PORT);
    std::string error;
    if (settings.online == OnlineRole::Host) {
        if (host(settings, error))
            return 0;
    } else if (!settings.room.empty()) {
        if (lobby_join_room(play.link, settings, kind, error)) {
            RoomCode code;
            room_code_parse(settings.room, code);
            play.join_address = "room " + room_code_text(code);
            return 0;
        }
    } else {
        std::string host = settings.join_host;
        if ((!host.empty() || link_find_game(port, NET_LOST_SECONDS, host, error)) &&
            link_join(play.link, host, port, kind, error)) {
            play.join_address = host + ":" + std::to_string(port);
            return 0;
        }
    }
    std::fprintf(stderr, "pellmarsh: %s\n", error.c_str());
    return 1;
}

int run_online_flow(const ScreenSet &screens) {
    begin_online();
    run_screen(*screens.intro);
    play_online_from_menu(screens);
    // A joined game whose host went away ends, as the host's own EXIT ends it: with status 1 and
    // that line when the connection was lost.
    if (!play.host_gone.empty())
        std::fprintf(stderr, "pellmarsh: %s\n", play.host_gone.c_str());
    end_online();
    return play.status;
}

bool host_online(const Settings &settings, std::string &error) {
    take_settings(settings);
    if (host(settings, error))
        return true;
    end_online();
    return false;
}

NetLink &online_link() {
    return play.link;
}

void joined_online(const Settings &settings, const std::string &named) {
    take_settings(settings);
    play.join_address = named;
}

OnlineEnd play_online(const ScreenSet &screens, std::string &why) {
    begin_online();
    play_online_from_menu(screens);
    const OnlineEnd how = close_requested            ? OnlineEnd::Closed
                          : !play.host_gone.empty()  ? OnlineEnd::OtherGone
                          : menu_choice == MENU_EXIT ? OnlineEnd::Exit
                                                     : OnlineEnd::Left;
    why = play.host_gone;
    end_online();
    clear_menu_flags();
    return how;
}
