#include "match/replay.h"

#include "core/bytes.h"
#include "match/sync_test.h"

#include <cstdio>
#include <cstring>
#include <algorithm>

namespace {

const uint8_t MAGIC[8] = {'P', 'E', 'L', 'L', 'R', 'P', 'L', 'Y'};
constexpr size_t MAGIC_BYTES = sizeof MAGIC;
constexpr size_t VERSION_MAX = 31;
constexpr size_t LAYOUT_NUMBERS = 2 * (PLAYER_COUNT + BALL_COUNT);
constexpr size_t TAIL_BYTES = PLAYER_COUNT + 8;
// The six controls take the six low bits of a byte.
constexpr uint8_t CONTROL_BITS = 0x3f;

static_assert(2 * LAYOUT_NUMBERS == LAYOUT_BYTES, "a layout number takes two bytes");
static_assert(MAGIC_BYTES + 2 + 1 + VERSION_MAX + PLAYER_COUNT + LAYOUT_BYTES + 2 +
                      PLAYER_COUNT * MATCH_TICKS + TAIL_BYTES ==
                  REPLAY_MAX_BYTES,
              "the largest replay is what REPLAY_MAX_BYTES says");

// Each layout number as dealt: the lowest place it can take and how many places there are.
struct Span {
    double minimum;
    int count;
};
Span layout_span(size_t n) {
    const bool goal = n < 2 * PLAYER_COUNT;
    const bool x = n % 2 == 0;
    if (goal)
        return {GOAL_MIN, x ? GOAL_X_SPAN : GOAL_Y_SPAN};
    return {static_cast<double>(BALL_MIN), x ? BALL_X_SPAN : BALL_Y_SPAN};
}
float &layout_number(MatchLayout &l, size_t n) {
    Vec2 &v = n < 2 * PLAYER_COUNT ? l.goal_pos[n / 2] : l.ball_pos[n / 2 - PLAYER_COUNT];
    return n % 2 == 0 ? v.x : v.y;
}
float layout_number(const MatchLayout &l, size_t n) {
    const Vec2 &v = n < 2 * PLAYER_COUNT ? l.goal_pos[n / 2] : l.ball_pos[n / 2 - PLAYER_COUNT];
    return n % 2 == 0 ? v.x : v.y;
}
std::string layout_name(size_t n) {
    const char *axis = n % 2 == 0 ? "x" : "y";
    if (n < 2 * PLAYER_COUNT)
        return "goal " + std::to_string(n / 2 + 1) + "'s " + axis;
    return "ball " + std::to_string(n / 2 - PLAYER_COUNT) + "'s " + axis;
}

bool fail(std::string &error, std::string what) {
    error = std::move(what);
    return false;
}

bool cut_short(std::string &error, const char *where) {
    return fail(error, std::string("the replay is cut short, in its ") + where);
}

} // namespace

void encode_layout(const MatchLayout &l, uint8_t out[LAYOUT_BYTES]) {
    for (size_t n = 0; n < LAYOUT_NUMBERS; ++n) {
        const auto v = static_cast<unsigned>(layout_number(l, n) - layout_span(n).minimum);
        out[2 * n] = static_cast<uint8_t>(v & 0xff);
        out[2 * n + 1] = static_cast<uint8_t>(v >> 8);
    }
}

bool decode_layout(const uint8_t *in, MatchLayout &l, std::string &error) {
    for (size_t n = 0; n < LAYOUT_NUMBERS; ++n) {
        const unsigned v = in[2 * n] | in[2 * n + 1] << 8;
        const Span span = layout_span(n);
        if (v >= static_cast<unsigned>(span.count))
            return fail(error, layout_name(n) + " is " + std::to_string(v) +
                                   " places in, where a deal has " + std::to_string(span.count));
        layout_number(l, n) = static_cast<float>(v + span.minimum);
    }
    return true;
}

void record_tick(Replay &r, const PlayerControls held[PLAYER_COUNT]) {
    // Only a tampered clock (a benchmark's) runs longer than a match.
    if (r.ticks() >= MATCH_TICKS)
        return;
    for (int p = 0; p < PLAYER_COUNT; ++p)
        r.controls[p].push_back(held[p]);
}

std::vector<uint8_t> encode_replay(const Replay &r) {
    ByteWriter w;
    w.raw(MAGIC, MAGIC_BYTES);
    w.u16(REPLAY_FORMAT);
    w.text(r.game_version, VERSION_MAX);
    for (ComputerLevel level : r.played_by)
        w.u8(static_cast<unsigned>(level));
    uint8_t layout[LAYOUT_BYTES];
    encode_layout(r.layout, layout);
    w.raw(layout, LAYOUT_BYTES);
    w.u16(static_cast<unsigned>(r.ticks()));
    for (int t = 0; t < r.ticks(); ++t)
        for (int p = 0; p < PLAYER_COUNT; ++p)
            w.u8(controls_byte(r.controls[p][t]));
    for (int p = 0; p < PLAYER_COUNT; ++p)
        w.u8(static_cast<unsigned>(r.final_score[p]));
    w.u64(r.final_hash);
    return w.bytes;
}

bool decode_replay(const uint8_t *data, size_t size, Replay &r, std::string &error) {
    if (size == 0)
        return fail(error, "the file is empty");
    ByteReader in(data, size);
    const uint8_t *magic;
    if (!in.bytes(magic, std::min(size, MAGIC_BYTES)) ||
        std::memcmp(magic, MAGIC, std::min(size, MAGIC_BYTES)) != 0)
        return fail(error, "not a Pellmarsh replay");
    if (size < MAGIC_BYTES)
        return cut_short(error, "first bytes");

    unsigned format, version_size;
    const uint8_t *version;
    if (!in.u16(format) || !in.u8(version_size))
        return cut_short(error, "format version");
    if (version_size < 1 || version_size > VERSION_MAX)
        return fail(error, "damaged: the game's version is " + std::to_string(version_size) +
                               " characters long");
    if (!in.bytes(version, version_size))
        return cut_short(error, "game version");
    r.game_version.assign(version, version + version_size);
    for (char c : r.game_version)
        if (c < 0x20 || c > 0x7e)
            return fail(error, "damaged: the game's version holds a character that is not text");
    // Read only after the game's version, which stands in the same place in every format, so
    // that the message can say which game wrote the replay.
    if (format > REPLAY_FORMAT)
        return fail(error, "a replay of format " + std::to_string(format) + " (from pellmarsh " +
                               r.game_version + "), newer than this game reads (" +
                               std::to_string(REPLAY_FORMAT) + ")");
    if (format < 1)
        return fail(error, "damaged: format version 0");

    for (int p = 0; p < PLAYER_COUNT; ++p) {
        unsigned who;
        if (!in.u8(who))
            return cut_short(error, "players");
        if (who > static_cast<unsigned>(ComputerLevel::Hard))
            return fail(error, "damaged: who played player " + std::to_string(p + 1) + " is " +
                                   std::to_string(who) + ", not 0 to 3");
        r.played_by[p] = static_cast<ComputerLevel>(who);
    }
    const uint8_t *layout;
    if (!in.bytes(layout, LAYOUT_BYTES))
        return cut_short(error, "layout");
    if (!decode_layout(layout, r.layout, error)) {
        error = "damaged: " + error;
        return false;
    }
    unsigned ticks;
    if (!in.u16(ticks))
        return cut_short(error, "tick count");
    if (ticks > MATCH_TICKS)
        return fail(error, "damaged: " + std::to_string(ticks) + " ticks, more than a match has (" +
                               std::to_string(MATCH_TICKS) + ")");
    const size_t needed = 2 * static_cast<size_t>(ticks) + TAIL_BYTES;
    if (in.left() < needed)
        return fail(error, "the replay is cut short: its " + std::to_string(ticks) +
                               " ticks and results need " + std::to_string(needed) + " bytes, " +
                               std::to_string(in.left()) + " are there");
    if (in.left() > needed)
        return fail(error, "damaged: " + std::to_string(in.left() - needed) +
                               " bytes more than its " + std::to_string(ticks) + " ticks need");
    for (int p = 0; p < PLAYER_COUNT; ++p)
        r.controls[p].assign(ticks, PlayerControls{});
    for (unsigned t = 0; t < ticks; ++t)
        for (int p = 0; p < PLAYER_COUNT; ++p) {
            unsigned b = 0;
            in.u8(b);
            if (b & ~CONTROL_BITS)
                return fail(error, "damaged: player " + std::to_string(p + 1) +
                                       "'s controls at tick " + std::to_string(t + 1) +
                                       " hold unknown bits");
            r.controls[p][t] = controls_from_byte(static_cast<uint8_t>(b));
        }
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        unsigned s = 0;
        in.u8(s);
        if (s > BALL_COUNT)
            return fail(error, "damaged: player " + std::to_string(p + 1) + "'s final score is " +
                                   std::to_string(s) + ", more than there are balls");
        r.final_score[p] = static_cast<int>(s);
    }
    in.u64(r.final_hash);
    return true;
}

ReplayOutcome replay_outcome(const Replay &r) {
    ReplayOutcome o;
    o.final_state = start_match(r.layout);
    for (int t = 0; t < r.ticks(); ++t) {
        const PlayerControls held[PLAYER_COUNT] = {r.controls[0][t], r.controls[1][t]};
        step_match(o.final_state, held);
    }
    o.final_hash = match_hash(o.final_state);
    return o;
}

namespace {

std::string outcome_text(const int score[PLAYER_COUNT], uint64_t hash) {
    char text[96];
    std::snprintf(text, sizeof text, "player 1: %d, player 2: %d, hash %016llx", score[0], score[1],
                  static_cast<unsigned long long>(hash));
    return text;
}

} // namespace

bool check_replay(const Replay &r, std::string &line) {
    const ReplayOutcome o = replay_outcome(r);
    line = outcome_text(o.final_state.score, o.final_hash);
    int t = 0;
    SyncFault fault;
    const bool in_sync = sync_test(
        start_match(r.layout), r.ticks(), ROLLBACK_MAX_DEPTH,
        [&](const MatchState &, PlayerControls held[PLAYER_COUNT]) {
            for (int p = 0; p < PLAYER_COUNT; ++p)
                held[p] = r.controls[p][static_cast<size_t>(t)];
            ++t;
        },
        fault);
    if (!in_sync) {
        char text[160];
        std::snprintf(
            text, sizeof text, ": stepped again from %d ticks back, tick %d came to hash %016llx",
            fault.depth, fault.tick, static_cast<unsigned long long>(fault.stepped_again));
        line += text;
        return false;
    }
    const bool same = o.final_state.score[0] == r.final_score[0] &&
                      o.final_state.score[1] == r.final_score[1] && o.final_hash == r.final_hash;
    line += same ? ": as recorded" : ": recorded " + outcome_text(r.final_score, r.final_hash);
    return same;
}
