#include "net/session.h"

#include <algorithm>

namespace {

// Our lead over the other machine, averaged over this many of its Frames.
constexpr size_t LEAD_SAMPLES = 32;
// Ticks between two ticks let go by: slow enough that a player never feels the game stutter.
constexpr int SLOW_SPACING = 12;

int remote(const Session &s) {
    return 1 - s.config.local;
}

bool same_controls(const PlayerControls &a, const PlayerControls &b) {
    return a.up == b.up && a.down == b.down && a.left == b.left && a.right == b.right &&
           a.blast == b.blast && a.drop == b.drop;
}

bool same_frame(const NetFrame &a, const NetFrame &b) {
    return same_controls(a.controls, b.controls) && a.pause == b.pause && a.leave == b.leave;
}

// The other's frame for tick t: known, or guessed as what it last held. A pause or a leave is
// never guessed: they come only from the player who chose them.
NetFrame other_frame(const Session &s, int t) {
    const int r = remote(s);
    if (t < s.known[r])
        return s.frames[r][t];
    NetFrame guess;
    if (s.known[r] > 0)
        guess.controls = s.frames[r][s.known[r] - 1].controls;
    return guess;
}

bool frame_known(const Session &s, int p, int t) {
    return t < s.known[p];
}

// A pause before tick t that nobody has lifted yet, chosen by either player.
bool paused_before(const Session &s, int t) {
    if (t >= s.end || s.resumed[t])
        return false;
    for (int p = 0; p < 2; ++p)
        if (frame_known(s, p, t) && s.frames[p][t].pause)
            return true;
    return false;
}

// Where the match ends as far as the frames known tell: its length, or the first tick before
// which a player left.
void note_leave(Session &s, int p, int t) {
    if (s.frames[p][t].leave && t < s.end)
        s.end = t;
}

// Hashes after a tick count the machines compare: every hash_every ticks, and the end.
bool hash_point(const Session &s, int count) {
    return count > 0 && (count % s.config.hash_every == 0 || count == s.end);
}

void compare_hashes(Session &s, int count) {
    if (s.own_hash[count] && s.their_hash[count] && *s.own_hash[count] != *s.their_hash[count] &&
        !s.disagree) {
        s.disagree = true;
        s.disagree_tick = count;
    }
}

// Steps tick s.stepped with our frame and the other's, known or guessed. The state saved before a
// tick count the machines compare keeps its hash beside it, for when that count is confirmed.
void step(Session &s, bool first) {
    const int t = s.stepped;
    const int l = s.config.local;
    const int slot = t % SESSION_SLOTS;
    s.game.save(s.game.user, slot);
    if (hash_point(s, t))
        s.slot_hash[slot] = s.game.hash(s.game.user);
    NetFrame both[2];
    both[l] = s.frames[l][t];
    both[remote(s)] = other_frame(s, t);
    s.used[t] = both[remote(s)];
    s.game.advance(s.game.user, both, first);
    ++s.stepped;
}

// Our hash after tick count `count`, which the state stepped or a saved slot holds: sent to the
// other, and compared with its own when that has come.
void take_hash(Session &s, int count) {
    s.own_hash[count] =
        count == s.stepped ? s.game.hash(s.game.user) : s.slot_hash[count % SESSION_SLOTS];
    NetMessage m;
    m.type = NetType::Hash;
    m.match = s.config.match;
    m.tick = static_cast<uint16_t>(count);
    m.hash = *s.own_hash[count];
    s.send(s.send_user, m);
    compare_hashes(s, count);
}

// Tick counts up to which both players' frames are known and stepped are the same on both
// machines: their hashes go to the other, and come back to be compared.
void hash_confirmed(Session &s) {
    const int confirmed = std::min({s.known[0], s.known[1], s.stepped});
    for (int count = s.hashed + 1; count <= confirmed; ++count)
        if (hash_point(s, count))
            take_hash(s, count);
    s.hashed = std::max(s.hashed, confirmed);
    // A leave that arrives late can put the end on a count already passed over, when it was not
    // yet a count to compare. The match stands there then, after its rollback.
    if (s.end > 0 && confirmed >= s.end && !s.own_hash[s.end] && s.stepped == s.end)
        take_hash(s, s.end);
}

// Loads the state before the first wrongly guessed tick and steps forward again to where the
// match stood, or to a pause or an end that the real frames put earlier.
void roll_back(Session &s) {
    const int from = s.wrong_from;
    const int to = s.stepped;
    s.wrong_from = -1;
    s.game.load(s.game.user, from % SESSION_SLOTS);
    s.stepped = from;
    ++s.rollbacks;
    s.deepest_rollback = std::max(s.deepest_rollback, to - from);
    while (s.stepped < to && s.stepped < s.end && !paused_before(s, s.stepped))
        step(s, false);
}

// How many ticks we stand ahead of the other machine, by the average of what both measure: the
// time the messages take counts once in each measure and falls out of their difference.
double lead(const Session &s) {
    if (s.lead_samples.empty())
        return 0;
    double sum = 0;
    for (int v : s.lead_samples)
        sum += v;
    return sum / static_cast<double>(s.lead_samples.size());
}

void take_frames(Session &s, const NetMessage &m) {
    const int r = remote(s);
    const int capacity = static_cast<int>(s.frames[r].size());
    // The other machine can be no further ahead than our frames and its guessing allow.
    const int furthest = s.known[s.config.local] + SESSION_MAX_GUESS + SESSION_MAX_DELAY + 1;
    const int first = m.first_tick;
    const int count = static_cast<int>(m.frames.size());
    if (first > s.known[r] || first + count > std::min(capacity, furthest + 1)) {
        ++s.frames_dropped;
        return;
    }
    for (int i = s.known[r] - first; i < count; ++i) {
        const int t = first + i;
        s.frames[r][t] = m.frames[static_cast<size_t>(i)];
        s.known[r] = t + 1;
        note_leave(s, r, t);
        // A guess already stepped on that the real frame belies.
        if (t < s.stepped && !same_frame(s.used[t], s.frames[r][t]) &&
            (s.wrong_from < 0 || t < s.wrong_from))
            s.wrong_from = t;
    }
    s.acked = std::max(s.acked, std::min<int>(m.ack, s.known[s.config.local]));
    s.their_tick = m.sender_tick;
    // Both measure their lead as their tick less the other's last told tick; half the difference
    // of the two is how far apart the machines really are.
    const int ours = s.stepped - m.sender_tick;
    s.lead_samples.push_back(ours - m.advantage);
    if (s.lead_samples.size() > LEAD_SAMPLES)
        s.lead_samples.erase(s.lead_samples.begin());
}

} // namespace

void session_start(Session &s, const SessionConfig &config, const SessionGame &game,
                   SessionSend send, void *send_user) {
    s = Session{};
    s.config = config;
    s.config.input_delay = std::clamp(config.input_delay, 0, SESSION_MAX_DELAY);
    s.game = game;
    s.send = send;
    s.send_user = send_user;
    const size_t room = static_cast<size_t>(config.match_ticks + SESSION_MAX_DELAY + 1);
    for (auto &f : s.frames)
        f.assign(room, NetFrame{});
    s.used.assign(room, NetFrame{});
    s.resumed.assign(room, false);
    s.own_hash.assign(room, std::nullopt);
    s.their_hash.assign(room, std::nullopt);
    s.end = config.match_ticks;
    // Our first ticks, as many as the delay, are of nothing held: both sides know them alike.
    s.known[config.local] = s.config.input_delay;
}

void session_add_local(Session &s, const NetFrame &frame) {
    const int l = s.config.local;
    const int wanted = s.stepped + s.config.input_delay;
    if (s.known[l] > wanted || s.known[l] >= static_cast<int>(s.frames[l].size()) ||
        s.stepped >= s.end)
        return;
    s.frames[l][s.known[l]] = frame;
    note_leave(s, l, s.known[l]);
    ++s.known[l];
}

void session_receive(Session &s, const NetMessage &m) {
    if (m.match != s.config.match) {
        ++s.frames_dropped;
        return;
    }
    switch (m.type) {
    case NetType::Frames:
        take_frames(s, m);
        break;
    case NetType::Hash:
        if (m.tick < 1 || m.tick >= static_cast<int>(s.their_hash.size())) {
            ++s.frames_dropped;
            return;
        }
        s.their_hash[m.tick] = m.hash;
        compare_hashes(s, m.tick);
        break;
    case NetType::Resume:
        // The other machine can have gone on only from a tick it could have reached.
        if (m.tick > s.known[s.config.local] + SESSION_MAX_GUESS + SESSION_MAX_DELAY ||
            m.tick >= static_cast<int>(s.resumed.size())) {
            ++s.frames_dropped;
            return;
        }
        s.resumed[m.tick] = true;
        break;
    default:
        break;
    }
}

SessionStep session_advance(Session &s) {
    if (s.wrong_from >= 0)
        roll_back(s);
    hash_confirmed(s);
    if (s.disagree)
        return SessionStep::Disagree;
    if (s.stepped >= s.end)
        return SessionStep::Ended;
    if (paused_before(s, s.stepped))
        return SessionStep::Paused;
    const int l = s.config.local;
    if (s.stepped - s.known[remote(s)] >= SESSION_MAX_GUESS || s.known[l] <= s.stepped) {
        ++s.ticks_waited;
        return SessionStep::Waiting;
    }
    // Ahead of the other by a tick or more on average: let this one go by, now and then.
    if (lead(s) >= 2.0 && s.stepped - s.last_slowed >= SLOW_SPACING) {
        s.last_slowed = s.stepped;
        s.lead_samples.clear();
        ++s.ticks_slowed;
        return SessionStep::Slowing;
    }
    step(s, true);
    hash_confirmed(s);
    return SessionStep::Stepped;
}

void session_send(Session &s) {
    const int l = s.config.local;
    NetMessage m;
    m.type = NetType::Frames;
    m.match = s.config.match;
    m.first_tick = static_cast<uint16_t>(s.acked);
    const int last = std::min(s.known[l], s.acked + NET_MAX_FRAMES);
    m.frames.assign(s.frames[l].begin() + s.acked, s.frames[l].begin() + last);
    m.ack = static_cast<uint16_t>(s.known[remote(s)]);
    m.sender_tick = static_cast<uint16_t>(s.stepped);
    m.advantage = static_cast<int8_t>(std::clamp(s.stepped - s.their_tick, -127, 127));
    s.send(s.send_user, m);
}

void session_resume(Session &s) {
    if (!paused_before(s, s.stepped))
        return;
    s.resumed[s.stepped] = true;
    NetMessage m;
    m.type = NetType::Resume;
    m.match = s.config.match;
    m.tick = static_cast<uint16_t>(s.stepped);
    s.send(s.send_user, m);
}

bool session_confirmed(const Session &s) {
    return s.stepped == s.end && s.known[0] >= s.end && s.known[1] >= s.end && s.wrong_from < 0;
}

bool session_finished(const Session &s) {
    if (!session_confirmed(s) || s.disagree)
        return false;
    // Nothing was stepped: both stand at the layout the host dealt.
    if (s.end == 0)
        return true;
    return s.own_hash[s.end] && s.their_hash[s.end] && *s.own_hash[s.end] == *s.their_hash[s.end];
}

bool session_owes_frames(const Session &s) {
    if (s.their_hash[s.end])
        return false;
    return s.acked < std::min(s.known[s.config.local], s.end);
}

int session_end(const Session &s) {
    return s.end;
}
