#include "app/online.h"

#include "audio/audio.h"
#include "core/version.h"
#include "match/computer_player.h"
#include "match/match_screen.h"
#include "match/replay_files.h"
#include "net/link.h"
#include "net/session.h"
#include "screens/title_menu.h"
#include "shell/controls.h"
#include "shell/focus.h"
#include "shell/game.h"

#include <chrono>
#include <cstdio>
#include <string>

// The host's Start carries the first tick's layout in the replay file's bytes.
static_assert(NET_LAYOUT_BYTES == LAYOUT_BYTES, "a Start holds one replay layout");

namespace {

// --- The connection and the menus ---

NetLink peer_link;
bool hosting = false;
int input_delay = NET_DEFAULT_DELAY;
// Plays this machine's player instead of its person, when asked for.
ComputerLevel computer = ComputerLevel::Off;
std::string join_address;
uint16_t hosted_port = NET_DEFAULT_PORT;
uint32_t matches_started = 0;

// A match asked for by the other machine: the joiner's START reaching the host, or the host's
// Start reaching the joiner.
bool start_pending = false;
NetMessage start_message;

// The menu's line, and a note that stands in for it a while after something happened.
std::string note;
std::string passing_note;
double passing_until = 0;

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void say_for_a_while(const std::string &what) {
    passing_note = what;
    passing_until = seconds_now() + 4;
}

int other_player() {
    return hosting ? 2 : 1;
}

std::string other_player_name() {
    return "player " + std::to_string(other_player());
}

// The screen in hand ends as if START were chosen there: the flow goes on to the match.
void leave_screen_for_match() {
    menu_confirmed = true;
    quit_requested = true;
}

// --- The online match ---

Session session;
// The session stays live after its match ends while the other side may lack some of our frames,
// for as long as a link that hears nothing would stand.
bool session_live = false;
double session_ended_at = 0;
// When the other machine last sent something of this match: ENet's own pings keep the link
// heard from a machine whose match has stopped.
double session_heard_at = 0;
bool match_running = false;
// The joiner's match screen, opened by its own START, waits for the host's Start.
bool awaiting_start = false;
MatchState slots[SESSION_SLOTS];
ComputerMind mind;
ComputerLevel sides[PLAYER_COUNT];
MatchLayout layout_dealt;

void save_state(void *, int slot) {
    slots[slot] = match;
}
void load_state(void *, int slot) {
    match = slots[slot];
}
void advance_state(void *, const NetFrame frames[2], bool first) {
    const PlayerControls held[PLAYER_COUNT] = {frames[0].controls, frames[1].controls};
    const TickEvents e = step_match(match, held);
    // A tick stepped again after a rollback has been heard already.
    if (first && e.time_up)
        play_sound(SND_BIG_BANG, 400);
}
uint64_t hash_state(void *) {
    return match_hash(match);
}
void send_message(void *, const NetMessage &m) {
    link_send(peer_link, m);
}

void take(const NetMessage &m) {
    switch (m.type) {
    case NetType::StartRequest:
        if (hosting && !match_running) {
            start_pending = true;
            leave_screen_for_match();
        }
        break;
    case NetType::Start:
        // Taken on the menus, or by a match screen still waiting for it after our own START.
        if (!hosting && (!match_running || awaiting_start)) {
            start_message = m;
            start_pending = true;
            if (!match_running)
                leave_screen_for_match();
        }
        break;
    case NetType::Frames:
    case NetType::Hash:
    case NetType::Resume:
        if (session_live) {
            if (m.match == session.config.match)
                session_heard_at = seconds_now();
            session_receive(session, m);
        }
        break;
    default:
        break;
    }
}

// Once a pass, on every screen: the connection kept alive and its messages taken.
void pump() {
    const LinkState before = peer_link.state;
    link_service(peer_link);
    NetMessage m;
    while (link_receive(peer_link, m))
        take(m);
    if (hosting && before == LinkState::Waiting && peer_link.state == LinkState::Connected)
        say_for_a_while("player 2 has joined");
    // A joiner whose host has gone leaves the screen it is on, to end.
    if (!hosting && !match_running && peer_link.state != LinkState::Connected)
        quit_requested = true;
    // A host whose player has gone, or who refused one, waits for the next; a match in hand
    // learns of it there.
    if (hosting && !match_running &&
        (peer_link.state == LinkState::Closed || peer_link.state == LinkState::Lost)) {
        if (peer_link.state == LinkState::Lost) {
            say_for_a_while("the connection to player 2 was lost");
        } else if (peer_link.why.rfind("versions differ", 0) == 0) {
            // Both versions on standard error, in full; the screen has room for the gist.
            std::fprintf(stderr, "pellmarsh: refused a player: %s\n", peer_link.why.c_str());
            say_for_a_while("refused pellmarsh " + peer_link.peer_version +
                            ":\nthis is pellmarsh " + game_version());
        } else {
            say_for_a_while("player 2 left");
        }
        link_drop_peer(peer_link);
    }
    // A match over, its last frames sent while the other machine may lack some, a tick apart.
    static double last_send = 0;
    if (session_live && !match_running && seconds_now() - last_send > 1.0 / TICK_RATE) {
        last_send = seconds_now();
        if (session_owes_frames(session) && peer_link.state == LinkState::Connected &&
            last_send - session_ended_at < NET_LOST_SECONDS)
            session_send(session);
        else
            session_live = false;
    }
}

const char *menu_note() {
    if (!passing_note.empty() && seconds_now() < passing_until)
        return passing_note.c_str();
    if (!hosting) {
        note = "joined to " + join_address;
    } else if (peer_link.state == LinkState::Connected) {
        const std::string from = link_peer_address(peer_link);
        note = "player 2 is here, from " + from.substr(0, from.find(':'));
    } else {
        // The menu draws its note every frame; the machine's addresses are asked for once a second.
        static std::string where;
        static double where_asked = -1;
        if (where_asked < 0 || seconds_now() - where_asked >= 1) {
            where_asked = seconds_now();
            where.clear();
            for (const std::string &a : link_local_addresses())
                where += (where.empty() ? "" : ", ") + a;
        }
        note = "waiting for a player on port " + std::to_string(hosted_port);
        if (!where.empty())
            note += "\nat " + where;
    }
    return note.c_str();
}

// --- The online match screen ---

enum class Outcome { None, TimeUp, Left, Lost, Disagree, NoStart };

// How long the last words of a match that went wrong stay on the screen.
constexpr int NOTICE_TICKS = 3 * TICK_RATE;
// The joiner's START waits this long for the host's Start.
constexpr int START_WAIT_TICKS = 5 * TICK_RATE;
// Waiting for the other machine this long is said on the screen.
constexpr int SAY_WAITING_TICKS = TICK_RATE;

int ticks_in_phase = 0;
int waiting_ticks = 0;
Outcome outcome = Outcome::None;
int notice_ticks = 0;
std::string notice;
bool pause_latch = false;
bool go_on_latch = false;
bool leave_wanted = false;
bool paused_now = false;
HeldOver held_over;

void begin_match(const NetMessage &start) {
    MatchLayout layout;
    std::string error;
    // The host deals; a layout no deal gives ends the match before it starts.
    if (!decode_layout(start.layout, layout, error)) {
        outcome = Outcome::Lost;
        notice = "the host's match could not be read";
        notice_ticks = NOTICE_TICKS;
        return;
    }
    layout_dealt = layout;
    match = start_match(layout);
    for (int p = 0; p < PLAYER_COUNT; ++p)
        sides[p] = static_cast<ComputerLevel>(start.kinds[p]);
    show_sides(sides);
    const int local = hosting ? 0 : 1;
    SessionConfig config;
    config.local = local;
    config.input_delay = start.input_delay;
    config.match_ticks = MATCH_TICKS;
    config.match = start.match;
    session_start(session, config, {nullptr, save_state, load_state, advance_state, hash_state},
                  send_message, nullptr);
    session_live = true;
    session_heard_at = seconds_now();
    mind = new_computer_mind(computer, local);
    awaiting_start = false;
}

// Both players' controls up to `ticks`, as both machines know them.
Replay online_controls(int ticks) {
    Replay r;
    r.game_version = game_version();
    r.layout = layout_dealt;
    for (int p = 0; p < PLAYER_COUNT; ++p)
        r.played_by[p] = sides[p];
    for (int t = 0; t < ticks && t < session.known[0] && t < session.known[1]; ++t)
        for (int p = 0; p < PLAYER_COUNT; ++p)
            r.controls[p].push_back(session.frames[p][t].controls);
    return r;
}

// The replay of a finished online match: the same file on both machines.
Replay online_record() {
    Replay r = online_controls(session.end);
    for (int p = 0; p < PLAYER_COUNT; ++p)
        r.final_score[p] = match.score[p];
    r.final_hash = match_hash(match);
    return r;
}

// The replay of a match the two machines disagree on, for a bug report: the controls up to the
// first tick count whose hashes differ, the scores those controls give, and the hash this
// machine came to there. --check of each machine's file then tells whose game steps the same
// controls to another state than it came to live.
Replay disagreement_record() {
    const int at = session.disagree_tick;
    Replay r = online_controls(at);
    const ReplayOutcome o = replay_outcome(r);
    for (int p = 0; p < PLAYER_COUNT; ++p)
        r.final_score[p] = o.final_state.score[p];
    r.final_hash = session.own_hash[static_cast<size_t>(at)].value_or(o.final_hash);
    return r;
}

void end_with_notice(Outcome o, const std::string &what) {
    outcome = o;
    notice = what;
    notice_ticks = NOTICE_TICKS;
}

NetFrame local_frame() {
    NetFrame f;
    f.controls =
        computer != ComputerLevel::Off ? computer_decide(mind, match) : read_player_controls(0);
    mask_held_over(f.controls, held_over);
    f.pause = pressed_afresh(pause_latch, pause_held()) || !window_has_focus();
    if (pressed_afresh(esc_was_down, leave_match_held()))
        leave_wanted = true;
    f.leave = leave_wanted;
    return f;
}

void play_tick() {
    const int local = session.config.local;
    if (paused_now) {
        if (pressed_afresh(go_on_latch, go_on_held())) {
            session_resume(session);
            held_over = {true, true};
        }
        if (pressed_afresh(esc_was_down, leave_match_held())) {
            // Leaving from a pause goes on for the few ticks the leave takes to count on both.
            leave_wanted = true;
            session_resume(session);
        }
    }
    // Asked only when the session wants this machine's next frame: the computer counts the
    // ticks of the match it sees.
    if (session.known[local] == session.stepped + session.config.input_delay)
        session_add_local(session, local_frame());
    const SessionStep step = session_advance(session);
    session_send(session);
    if (peer_link.state == LinkState::Connected &&
        seconds_now() - session_heard_at >= NET_LOST_SECONDS)
        link_lose(peer_link);
    paused_now = step == SessionStep::Paused;
    if (paused_now)
        pause_latch = true;
    else
        go_on_latch = true;
    waiting_ticks = step == SessionStep::Waiting ? waiting_ticks + 1 : 0;
    // The menu says it at once: the other side has been silent long enough already.
    if (peer_link.state != LinkState::Connected) {
        outcome = Outcome::Lost;
        return;
    }
    if (step == SessionStep::Disagree) {
        keep_disagreement(disagreement_record());
        end_with_notice(Outcome::Disagree, "the two games disagree");
        return;
    }
    if (step == SessionStep::Ended && session_finished(session)) {
        keep_replay(online_record());
        outcome = match.match_over ? Outcome::TimeUp : Outcome::Left;
    }
}

void enter() {
    quit_requested = false;
    match_over = false;
    outcome = Outcome::None;
    notice.clear();
    ticks_in_phase = 0;
    waiting_ticks = 0;
    paused_now = false;
    leave_wanted = false;
    held_over = {};
    // Keys held into the match must be let go before they pause or leave it.
    pause_latch = true;
    esc_was_down = true;
    match_running = true;
    awaiting_start = !start_pending;
    if (start_pending) {
        start_pending = false;
        begin_match(start_message);
    }
}

bool is_done() {
    return outcome != Outcome::None && notice_ticks == 0;
}

void update() {
    ++ticks_in_phase;
    if (notice_ticks > 0) {
        --notice_ticks;
        return;
    }
    if (outcome != Outcome::None)
        return;
    if (awaiting_start) {
        if (start_pending) {
            start_pending = false;
            begin_match(start_message);
        } else if (ticks_in_phase > START_WAIT_TICKS || peer_link.state != LinkState::Connected) {
            end_with_notice(Outcome::NoStart, "the host did not start the match");
        }
        return;
    }
    play_tick();
}

void draw_line(const char *text, int y) {
    textout_centre_ex(back_buffer, font, text, FIELD_W / 2, y, col_white, col_black);
}

void draw() {
    if (awaiting_start) {
        clear_to_color(back_buffer, col_black);
        draw_line(notice.empty() ? "starting the match ..." : notice.c_str(), 110);
        return;
    }
    match_draw();
    if (paused_now && notice.empty())
        draw_pause_notice();
    if (!notice.empty()) {
        draw_line(notice.c_str(), 110);
        return;
    }
    // Waiting for the other machine for a second, or not hearing from it, or from its match, for
    // two.
    if (waiting_ticks > SAY_WAITING_TICKS || link_silent_seconds(peer_link) >= NET_QUIET_SECONDS ||
        seconds_now() - session_heard_at >= NET_QUIET_SECONDS) {
        const std::string line = "waiting for " + other_player_name() + " ...";
        draw_line(line.c_str(), FIELD_H - 12);
    }
}

const Screen online_match_screen = {enter, is_done, update, draw};

// The host deals a match and tells the joiner; the joiner's START asks the host to.
bool start_from_host() {
    if (peer_link.state != LinkState::Connected) {
        say_for_a_while("no player yet");
        return false;
    }
    NetMessage m;
    m.type = NetType::Start;
    m.match = ++matches_started;
    encode_layout(deal_layout(), m.layout);
    m.kinds[0] = static_cast<uint8_t>(computer);
    m.kinds[1] = peer_link.peer_kind;
    m.input_delay = static_cast<uint8_t>(input_delay);
    link_send(peer_link, m);
    start_message = m;
    start_pending = true;
    return true;
}

void clear_menu_flags() {
    quit_requested = false;
    menu_confirmed = false;
    instructions_chosen = false;
    match_over = false;
}

} // namespace

int open_online(const Settings &settings) {
    hosting = settings.online == OnlineRole::Host;
    computer = settings.computer;
    if (settings.input_delay >= 0)
        input_delay = settings.input_delay;
    const auto kind = static_cast<uint8_t>(computer);
    const uint16_t port = static_cast<uint16_t>(settings.port ? settings.port : NET_DEFAULT_PORT);
    std::string error;
    if (hosting) {
        hosted_port = port;
        if (link_host(peer_link, port, kind, error))
            return 0;
    } else {
        std::string host = settings.join_host;
        if ((!host.empty() || link_find_game(port, NET_LOST_SECONDS, host, error)) &&
            link_join(peer_link, host, port, kind, error)) {
            join_address = host + ":" + std::to_string(port);
            return 0;
        }
    }
    std::fprintf(stderr, "pellmarsh: %s\n", error.c_str());
    return 1;
}

// A joined game whose host went away ends, as the host's own EXIT ends it: with status 1 and
// that line when the connection was lost.
static bool host_gone(int &status) {
    if (hosting || peer_link.state == LinkState::Connected)
        return false;
    const bool lost = peer_link.state == LinkState::Lost;
    std::fprintf(stderr, "pellmarsh: %s\n",
                 lost ? "the connection to player 1 was lost" : "player 1 ended the game");
    status = lost ? 1 : 0;
    return true;
}

int run_online_flow(const ScreenSet &screens) {
    set_pass_hook(pump);
    set_menu_note(menu_note);
    run_screen(*screens.intro);
    int status = 0;
    for (;;) {
        if (close_requested)
            break;
        if (host_gone(status))
            break;
        if (!start_pending)
            run_screen(*screens.title_menu);
        if (close_requested || host_gone(status))
            break;
        const bool asked_by_other = start_pending;
        if (!asked_by_other) {
            if (quit_requested)
                break;
            if (instructions_chosen) {
                run_screen(*screens.instructions);
                if (!start_pending)
                    clear_menu_flags();
                continue;
            }
        }
        clear_menu_flags();
        if (hosting && !start_from_host())
            continue;
        if (!hosting && !asked_by_other) {
            NetMessage m;
            m.type = NetType::StartRequest;
            link_send(peer_link, m);
        }
        play_music(MUS_STORY);
        run_screen(online_match_screen);
        match_running = false;
        session_ended_at = seconds_now();
        if (close_requested)
            break;
        if (outcome == Outcome::TimeUp) {
            match_over = true;
            run_screen(*screens.final_scores);
        }
        show_sides(nullptr);
        // A host whose player went during the match says on its menu how, as it would there.
        if (hosting)
            pump();
        clear_menu_flags();
    }
    set_pass_hook(nullptr);
    link_close(peer_link);
    return status;
}
