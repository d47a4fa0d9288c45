#include "match/match.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint64_t FNV_OFFSET = 14695981039346656037ull;
constexpr uint64_t FNV_PRIME = 1099511628211ull;

// A state as the bytes the hash reads, member after member in the struct's order.
constexpr size_t STATE_BYTES =
    BALL_COUNT * (8 + 1 + 4 + 8) + PLAYER_COUNT * (8 + 8 + 4 + 4 + 1 + 4) + 4 + 1;
// A member added to the state must be added to StateBytes too, or saved matches would compare
// equal and hash alike while they differ.
static_assert(sizeof(MatchState) == 488, "every member of MatchState belongs in StateBytes");

class StateBytes {
  public:
    explicit StateBytes(const MatchState &s) {
        add(s.ball_pos);
        add(s.ball_pushed);
        add(s.ball_push_ticks);
        add(s.ball_push_from);
        add(s.player_pos);
        add(s.goal_pos);
        add(s.carried_ball);
        add(s.blasts_left);
        add(s.blast_key_latch);
        add(s.score);
        add(s.ticks_left);
        add(s.match_over);
    }
    const uint8_t *data() const { return bytes_; }
    size_t size() const { return size_; }

  private:
    uint8_t bytes_[STATE_BYTES];
    size_t size_ = 0;

    void byte(uint8_t b) { bytes_[size_++] = b; }
    void word(uint32_t w) {
        for (int i = 0; i < 4; ++i)
            byte(static_cast<uint8_t>(w >> (8 * i)));
    }
    void add(int v) { word(static_cast<uint32_t>(v)); }
    void add(bool v) { byte(v ? 1 : 0); }
    void add(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        word(bits);
    }
    void add(Vec2 v) {
        add(v.x);
        add(v.y);
    }
    template <typename T, size_t N> void add(const T (&values)[N]) {
        for (const T &v : values)
            add(v);
    }
};

// The generator is never seeded, so the n-th match of every run deals the same layout.
float random_coordinate(int span, double minimum) {
    return static_cast<float>(std::rand() % span + minimum);
}

} // namespace

uint64_t match_hash(const MatchState &s) {
    const StateBytes bytes(s);
    uint64_t h = FNV_OFFSET;
    for (size_t i = 0; i < bytes.size(); ++i) {
        h ^= bytes.data()[i];
        h *= FNV_PRIME;
    }
    return h;
}

// Equal when the hash reads the same bytes from both: the padding between members is no part of
// the state, and a float compares by its bits, so that equal states always hash alike.
bool operator==(const MatchState &a, const MatchState &b) {
    const StateBytes ba(a), bb(b);
    return std::memcmp(ba.data(), bb.data(), STATE_BYTES) == 0;
}

void count_goal_balls(MatchState &s) {
    s.score[0] = 0;
    s.score[1] = 0;
    for (int i = 0; i < BALL_COUNT; ++i)
        for (int p = 0; p < PLAYER_COUNT; ++p)
            if (dist_sq(s.goal_pos[p].x, s.goal_pos[p].y, s.ball_pos[i].x, s.ball_pos[i].y) <
                GOAL_RADIUS_SQ)
                ++s.score[p];
}

MatchLayout deal_layout() {
    MatchLayout l;
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        l.goal_pos[p].x = random_coordinate(GOAL_X_SPAN, GOAL_MIN);
        l.goal_pos[p].y = random_coordinate(GOAL_Y_SPAN, GOAL_MIN);
    }
    for (int i = 0; i < BALL_COUNT; ++i) {
        l.ball_pos[i].x = random_coordinate(BALL_X_SPAN, BALL_MIN);
        l.ball_pos[i].y = random_coordinate(BALL_Y_SPAN, BALL_MIN);
    }
    return l;
}

MatchState start_match(const MatchLayout &layout) {
    MatchState s;
    // A blast control already held when the match starts must be let go first.
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        s.blast_key_latch[p] = true;
        s.blasts_left[p] = BLASTS_PER_MATCH;
        s.carried_ball[p] = NO_BALL;
        s.goal_pos[p] = layout.goal_pos[p];
        s.player_pos[p] = layout.goal_pos[p];
    }
    for (int i = 0; i < BALL_COUNT; ++i)
        s.ball_pos[i] = layout.ball_pos[i];
    s.ticks_left = MATCH_TICKS;
    count_goal_balls(s);
    return s;
}

int seconds_shown(const MatchState &s) {
    // The clock shows a second until the whole of it has passed, and the last one stays up when
    // time is out, as the scoreboard always has.
    int seconds = (s.ticks_left + TICK_RATE - 1) / TICK_RATE;
    return seconds < 1 ? 1 : seconds;
}

bool in_own_goal(const MatchState &s, int p) {
    return dist_sq(s.player_pos[p].x, s.player_pos[p].y, s.goal_pos[p].x, s.goal_pos[p].y) <=
           GOAL_RADIUS_SQ;
}
