// The online match as the game and the simulator drive it, two of them in one process over a
// wire that holds every message back the same number of ticks: the sync test of the whole
// session path, rolled back at every tick from 1 to 8 ticks deep, ends where the offline replay
// of the same controls ends; the blasts a rollback brings in are told once; and two machines that
// part say so in records that tell which one went astray.
#include "match_fixture.h"

#include "net/online_match.h"

#include <deque>
#include <optional>

namespace {

// Messages on their way, each with the tick at which it arrives.
struct Wire {
    int now = 0;
    int delay = 1;
    std::deque<std::pair<int, NetMessage>> to[PLAYER_COUNT];
};

struct Sender {
    Wire *wire;
    int from;
};

void send_late(void *user, const NetMessage &m) {
    const Sender &s = *static_cast<Sender *>(user);
    s.wire->to[1 - s.from].push_back({s.wire->now + s.wire->delay, m});
}

// Controls that change at every tick and never repeat within nine, blasts and let-go among
// them: every guess of the other's frame (what it last held) is wrong.
PlayerControls varying(int side, int t) {
    static const uint8_t BYTES[] = {1, 2, 4, 8, 16 | 1, 32 | 2, 5, 10, 16 | 32 | 8};
    return controls_from_byte(BYTES[(t + 4 * side) % 9]);
}

NetMessage start_of(const MatchLayout &layout) {
    NetMessage start;
    start.type = NetType::Start;
    start.match = 1;
    encode_layout(layout, start.layout);
    return start;
}

// Two machines stepping once a tick over the wire until both have finished (or a bound well
// past the match), each holding `controls(side, tick)`.
struct TwoMachines {
    Wire wire;
    Sender senders[PLAYER_COUNT];
    std::optional<OnlineMatch> side[PLAYER_COUNT];
    int blasts_told[PLAYER_COUNT] = {};

    TwoMachines(const NetMessage &start, int delay, MatchStepper joiner_steps = step_match) {
        wire.delay = delay;
        for (int p = 0; p < PLAYER_COUNT; ++p) {
            senders[p] = {&wire, p};
            side[p].emplace(start, p, send_late, &senders[p], p == 1 ? joiner_steps : step_match);
        }
    }

    void play(PlayerControls (*controls)(int side, int t)) {
        for (int tick = 0; tick < 2 * MATCH_TICKS; ++tick, ++wire.now) {
            for (int p = 0; p < PLAYER_COUNT; ++p) {
                OnlineMatch &m = *side[p];
                auto &inbox = wire.to[p];
                while (!inbox.empty() && inbox.front().first <= wire.now) {
                    m.receive(inbox.front().second);
                    inbox.pop_front();
                }
                if (m.wants_local_frame()) {
                    NetFrame f;
                    f.controls = controls(p, m.session().known[p]);
                    m.add_local_frame(f);
                }
                const OnlineStep step = m.step();
                for (int q = 0; q < PLAYER_COUNT; ++q)
                    blasts_told[q] += step.events.blast[q];
            }
            if ((side[0]->finished() && side[1]->finished()) ||
                (side[0]->disagreed() && side[1]->disagreed()))
                return;
        }
    }
};

class OnlineMatchTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        std::srand(4);
        layout = deal_layout();
    }
    MatchLayout layout;
};

} // namespace

TEST_F(OnlineMatchTest, RolledBackAtEveryTickFromOneToEightDeepItEndsAsItsReplayDoes) {
    for (int depth = 1; depth <= SESSION_MAX_GUESS; ++depth) {
        SCOPED_TRACE("every frame " + std::to_string(depth) + " ticks late");
        TwoMachines two(start_of(layout), depth);
        two.play(varying);
        const OnlineMatch &host = *two.side[0], &joiner = *two.side[1];
        ASSERT_TRUE(host.finished() && joiner.finished());
        EXPECT_EQ(host.session().deepest_rollback, depth);
        EXPECT_EQ(joiner.session().deepest_rollback, depth);
        EXPECT_GE(host.session().rollbacks, MATCH_TICKS - 2 * depth) << "a rollback every tick";
        const Replay r = host.replay();
        EXPECT_EQ(encode_replay(r), encode_replay(joiner.replay()));
        ASSERT_EQ(r.ticks(), MATCH_TICKS);
        for (int t : {0, 1, 700, MATCH_TICKS - 2})
            EXPECT_EQ(controls_byte(r.controls[1][t]), controls_byte(varying(1, t)));
        EXPECT_EQ(match_hash(host.state()), replay_outcome(r).final_hash);
        EXPECT_EQ(match_hash(joiner.state()), replay_outcome(r).final_hash);
    }
}

// Each machine learns of the other's blasts only when a rollback brings them in; each blast of
// the match, its own or the other's, is told to each machine's screen once.
TEST_F(OnlineMatchTest, EveryBlastIsToldOnceOnEachMachineThoughARollbackBringsItIn) {
    TwoMachines two(start_of(layout), 4);
    two.play(varying);
    ASSERT_TRUE(two.side[0]->finished());
    const int fired = 2 * BLASTS_PER_MATCH - two.side[0]->state().blasts_left[0] -
                      two.side[0]->state().blasts_left[1];
    ASSERT_EQ(fired, 2 * BLASTS_PER_MATCH);
    EXPECT_EQ(two.blasts_told[0] + two.blasts_told[1], 2 * fired)
        << "three blasts a side, told once on each of the two machines";
}

// The joiner's rules go astray from tick 30: both machines see the hashes part at tick 45, and
// each keeps what it came to, so that --check says which one stepped the same controls to
// another state than it came to live.
int astray_from = 30;
TickEvents astray_step(MatchState &s, const PlayerControls held[PLAYER_COUNT]) {
    const TickEvents e = step_match(s, held);
    if (MATCH_TICKS - s.ticks_left > astray_from)
        s.player_pos[0].x += 0.5f;
    return e;
}

TEST_F(OnlineMatchTest, TheRecordsOfADisagreementTellWhichMachineWentAstray) {
    TwoMachines two(start_of(layout), 2, astray_step);
    two.play(varying);
    const OnlineMatch &host = *two.side[0], &joiner = *two.side[1];
    ASSERT_TRUE(host.disagreed() && joiner.disagreed());
    const Replay good = host.disagreement(), astray = joiner.disagreement();
    EXPECT_EQ(good.ticks(), 45);
    EXPECT_EQ(encode_replay(good).size(), encode_replay(astray).size());
    std::string line;
    EXPECT_TRUE(check_replay(good, line)) << line;
    EXPECT_FALSE(check_replay(astray, line)) << "the joiner's file holds the state it came to";
    EXPECT_EQ(astray.final_hash, *joiner.session().own_hash[45]);
}

TEST_F(OnlineMatchTest, AStartWhoseLayoutNoDealGivesIsNoMatch) {
    NetMessage start = start_of(layout);
    start.layout[0] = 0xff;
    start.layout[1] = 0xff;
    Wire wire;
    Sender sender{&wire, 1};
    OnlineMatch m(start, 1, send_late, &sender);
    EXPECT_FALSE(m.ok());
    EXPECT_FALSE(m.error().empty());
    EXPECT_FALSE(m.wants_local_frame());
    m.step();
    EXPECT_TRUE(wire.to[0].empty()) << "nothing is said of a match that is not";
}
