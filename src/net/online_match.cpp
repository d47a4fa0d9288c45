/*
 * Builds the host's Start message and runs one match on top of a rollback session. The constructor
 * decodes the dealt layout and hands the session static callbacks, through which it saves,
 * reloads, steps and hashes the match state held here. Each tick the caller adds a local frame
 * when one is wanted, passes in received messages and calls step(), which collects the events the
 * callbacks report. Replays are then built from the frames the session knows from both sides.
 */
#include "net/online_match.h"

#include "core/version.h"

// The host's Start carries the first tick's layout in the replay file's bytes.
static_assert(NET_LAYOUT_BYTES == LAYOUT_BYTES, "a Start holds one replay layout");

NetMessage start_message(uint32_t match, const MatchLayout &layout,
                         const uint8_t kinds[PLAYER_COUNT], int input_delay) {
    NetMessage m;
    m.type = NetType::Start;
    m.match = match;
    encode_layout(layout, m.layout);
    for (int p = 0; p < PLAYER_COUNT; ++p)
        m.kinds[p] = kinds[p];
    // net_decode refuses a delay outside 0 to NET_MAX_FRAMES - 1, so the caller must keep within
    // it.
    m.input_delay = static_cast<uint8_t>(input_delay);
    return m;
}

OnlineMatch::OnlineMatch(const NetMessage &start, int local, SessionSend send, void *send_user,
                         MatchStepper step)
    : step_(step) {
    // The host deals; a layout no deal gives ends the match before it starts.
    ok_ = decode_layout(start.layout, layout_, error_);
    // The session is never started on this path, which is why the methods that drive it test ok_
    // first.
    if (!ok_)
        return;
    state_ = start_match(layout_);
    for (int p = 0; p < PLAYER_COUNT; ++p)
        sides_[p] = static_cast<ComputerLevel>(start.kinds[p]);
    SessionConfig config;
    config.local = local;
    config.input_delay = start.input_delay;
    config.match_ticks = MATCH_TICKS;
    config.match = start.match;
    session_start(session_, config, {this, save, load, advance, hash}, send, send_user);
    blasts_told_.assign(static_cast<size_t>(PLAYER_COUNT * MATCH_TICKS), false);
}

void OnlineMatch::save(void *self, int slot) {
    auto &m = *static_cast<OnlineMatch *>(self);
    m.slots_[slot] = m.state_;
}

// Only the match state goes back; blasts_told_ keeps its marks, so ticks stepped again stay
// silent.
void OnlineMatch::load(void *self, int slot) {
    auto &m = *static_cast<OnlineMatch *>(self);
    m.state_ = m.slots_[slot];
}

void OnlineMatch::advance(void *self, const NetFrame frames[2], bool first) {
    auto &m = *static_cast<OnlineMatch *>(self);
    const int t = m.session_.stepped;
    const PlayerControls held[PLAYER_COUNT] = {frames[0].controls, frames[1].controls};
    const TickEvents e = m.step_(m.state_, held);
    // A tick stepped again after a rollback has been heard already.
    if (first && e.time_up)
        m.stepping_.time_up = true;
    // Blasts don't depend on `first`: if tick 10 was stepped on a guess without a blast and the
    // real frame has one, the second stepping reports it and marks entry 10 * PLAYER_COUNT + p.
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        const size_t told = static_cast<size_t>(t * PLAYER_COUNT + p);
        if (e.blast[p] && told < m.blasts_told_.size() && !m.blasts_told_[told]) {
            m.blasts_told_[told] = true;
            m.stepping_.blast[p] = true;
        }
    }
}

uint64_t OnlineMatch::hash(void *self) {
    return match_hash(static_cast<OnlineMatch *>(self)->state_);
}

bool OnlineMatch::wants_local_frame() const {
    const Session &s = session_;
    // With a delay of 2 and 10 ticks stepped, this holds while 12 local frames are known: the
    // frame wanted is tick 12's.
    return ok_ && s.stepped < s.end && s.known[s.config.local] == s.stepped + s.config.input_delay;
}

void OnlineMatch::add_local_frame(const NetFrame &f) {
    if (ok_)
        session_add_local(session_, f);
}

bool OnlineMatch::receive(const NetMessage &m) {
    if (!ok_)
        return false;
    const bool ours =
        (m.type == NetType::Frames || m.type == NetType::Hash || m.type == NetType::Resume) &&
        m.match == session_.config.match;
    session_receive(session_, m);
    return ours;
}

OnlineStep OnlineMatch::step() {
    OnlineStep out;
    if (!ok_)
        return out;
    // Cleared first because advance() fills it during session_advance.
    stepping_ = {};
    out.what = session_advance(session_);
    out.events = stepping_;
    session_send(session_);
    return out;
}

void OnlineMatch::resume() {
    if (ok_)
        session_resume(session_);
}

void OnlineMatch::send_frames() {
    if (ok_)
        session_send(session_);
}

bool OnlineMatch::finished() const {
    return ok_ && session_finished(session_);
}

bool OnlineMatch::owes_frames() const {
    return ok_ && session_owes_frames(session_);
}

Replay OnlineMatch::controls_up_to(int ticks) const {
    const Session &s = session_;
    Replay r;
    r.game_version = game_version();
    r.layout = layout_;
    for (int p = 0; p < PLAYER_COUNT; ++p)
        r.played_by[p] = sides_[p];
    // Stops at the first tick either side lacks, so no guessed frame enters a replay: known counts
    // of 90 and 95 give at most 90 ticks.
    for (int t = 0; t < ticks && t < s.known[0] && t < s.known[1]; ++t)
        for (int p = 0; p < PLAYER_COUNT; ++p)
            r.controls[p].push_back(s.frames[p][static_cast<size_t>(t)].controls);
    return r;
}

Replay OnlineMatch::replay() const {
    Replay r = controls_up_to(session_.end);
    for (int p = 0; p < PLAYER_COUNT; ++p)
        r.final_score[p] = state_.score[p];
    // Score and hash come from the live state, so they match the controls only once finished() is
    // true.
    r.final_hash = match_hash(state_);
    return r;
}

Replay OnlineMatch::disagreement() const {
    const int at = session_.disagree_tick;
    Replay r = controls_up_to(at);
    const ReplayOutcome o = replay_outcome(r);
    for (int p = 0; p < PLAYER_COUNT; ++p)
        r.final_score[p] = o.final_state.score[p];
    r.final_hash = session_.own_hash[static_cast<size_t>(at)].value_or(o.final_hash);
    return r;
}
