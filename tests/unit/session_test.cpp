// Rollback between two machines: a session steps at once on a guess of the other's controls,
// goes back and steps again when a real frame belies the guess, waits past eight ticks of
// guessing, pauses and ends at the very tick both machines know of, and notices when the two
// come to different states. Then whole matches over simulated links, and time kept together.
#include "match_fixture.h"

#include "net/session.h"
#include "netsim.h"

#include <deque>

namespace {

// One machine's match and its saved states, stepped by its session; the messages it sends wait
// in `outbox` until the test hands them over.
struct Side {
    MatchState state;
    MatchState slots[SESSION_SLOTS];
    Session session;
    std::deque<NetMessage> outbox;
    int first_steps = 0;
    int steps_again = 0;
    // Set by a test to make this side's rules go astray after this many ticks.
    int corrupt_after = -1;
};

void save(void *u, int slot) {
    auto &s = *static_cast<Side *>(u);
    s.slots[slot] = s.state;
}
void load(void *u, int slot) {
    auto &s = *static_cast<Side *>(u);
    s.state = s.slots[slot];
}
void advance(void *u, const NetFrame f[2], bool first) {
    auto &s = *static_cast<Side *>(u);
    const PlayerControls held[PLAYER_COUNT] = {f[0].controls, f[1].controls};
    step_match(s.state, held);
    if (s.corrupt_after >= 0 && MATCH_TICKS - s.state.ticks_left > s.corrupt_after)
        s.state.player_pos[0].x += 0.5f;
    ++(first ? s.first_steps : s.steps_again);
}
uint64_t hash(void *u) {
    return match_hash(static_cast<Side *>(u)->state);
}
void send(void *u, const NetMessage &m) {
    static_cast<Side *>(u)->outbox.push_back(m);
}

class SessionTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        std::srand(9);
        first = start_match(deal_layout());
        for (int p = 0; p < PLAYER_COUNT; ++p) {
            side[p].state = first;
            SessionConfig c;
            c.local = p;
            c.match_ticks = MATCH_TICKS;
            c.match = 1;
            session_start(side[p].session, c, {&side[p], save, load, advance, hash}, send,
                          &side[p]);
        }
    }

    // Hands every message side `from` has sent to the other.
    void deliver(int from) {
        for (const NetMessage &m : side[from].outbox)
            session_receive(side[1 - from].session, m);
        side[from].outbox.clear();
    }

    // One tick of side p: its frame, a step if it may, its frames sent.
    SessionStep tick(int p, NetFrame f = {}) {
        session_add_local(side[p].session, f);
        const SessionStep s = session_advance(side[p].session);
        session_send(side[p].session);
        return s;
    }

    static NetFrame holding_right() {
        NetFrame f;
        f.controls.right = true;
        return f;
    }

    MatchState first;
    Side side[PLAYER_COUNT];
};

// Player 2 holds right from its 4th tick; player 1 hears of it only after 8 ticks, having
// guessed "nothing held" all along: it goes back to tick 3 and comes to the state it would have
// reached had it known, without playing those ticks' sounds again.
TEST_F(SessionTest, ARealFrameThatBeliesTheGuessSendsTheMatchBackToThatTick) {
    for (int t = 0; t < 8; ++t) {
        ASSERT_EQ(tick(0), SessionStep::Stepped) << t;
        tick(1, t >= 3 ? holding_right() : NetFrame{});
    }
    deliver(1);
    side[0].outbox.clear();
    ASSERT_EQ(tick(0), SessionStep::Stepped);

    EXPECT_EQ(side[0].session.rollbacks, 1);
    EXPECT_EQ(side[0].session.deepest_rollback, 5);
    EXPECT_EQ(side[0].steps_again, 5);
    EXPECT_EQ(side[0].first_steps, 9);
    // Tick 8, not yet known, is guessed as what player 2 last held.
    MatchState known = first;
    for (int t = 0; t < 9; ++t) {
        PlayerControls held[PLAYER_COUNT] = {};
        held[1].right = t >= 3;
        step_match(known, held);
    }
    EXPECT_TRUE(side[0].state == known);
}

// A guess that proves right costs nothing.
TEST_F(SessionTest, ARightGuessStepsNothingAgain) {
    for (int t = 0; t < 6; ++t) {
        tick(0);
        tick(1);
    }
    deliver(1);
    tick(0);
    EXPECT_EQ(side[0].session.rollbacks, 0);
    EXPECT_EQ(side[0].steps_again, 0);
}

// Eight ticks of guessing and no more: then it waits for the other's frames.
TEST_F(SessionTest, ItGuessesEightTicksAheadAndThenWaits) {
    for (int t = 0; t < SESSION_MAX_GUESS; ++t)
        ASSERT_EQ(tick(0), SessionStep::Stepped) << t;
    EXPECT_EQ(tick(0), SessionStep::Waiting);
    EXPECT_EQ(tick(0), SessionStep::Waiting);
    EXPECT_EQ(side[0].session.stepped, SESSION_MAX_GUESS);
    tick(1);
    deliver(1);
    EXPECT_EQ(tick(0), SessionStep::Stepped);
}

// Player 1 pauses before tick 6; player 2, which has run on to tick 8, goes back and stands
// there too. Either may go on; both then step on from tick 6.
TEST_F(SessionTest, APauseStopsBothMachinesBeforeTheSameTick) {
    NetFrame pause;
    pause.pause = true;
    for (int t = 0; t < 6; ++t)
        tick(0, t == 5 ? pause : NetFrame{});
    EXPECT_EQ(side[0].session.stepped, 5);
    EXPECT_EQ(tick(0), SessionStep::Paused);
    for (int t = 0; t < 8; ++t)
        tick(1);
    EXPECT_EQ(side[1].session.stepped, 8);
    deliver(0);
    EXPECT_EQ(tick(1), SessionStep::Paused);
    EXPECT_EQ(side[1].session.stepped, 5);
    EXPECT_TRUE(side[1].state == side[0].state);

    // Player 2 goes on; player 1 hears of it.
    session_resume(side[1].session);
    deliver(1);
    EXPECT_EQ(tick(0), SessionStep::Stepped);
    EXPECT_EQ(side[0].session.stepped, 6);
}

// Escape on one machine ends the match on both at the same tick, the one that ran past it
// going back.
TEST_F(SessionTest, LeavingEndsBothMatchesAtTheSameTick) {
    NetFrame leave;
    leave.leave = true;
    for (int t = 0; t < 4; ++t)
        tick(0, t == 3 ? leave : NetFrame{});
    EXPECT_EQ(tick(0), SessionStep::Ended);
    EXPECT_EQ(session_end(side[0].session), 3);
    for (int t = 0; t < 7; ++t)
        tick(1);
    deliver(0);
    deliver(1);
    EXPECT_EQ(tick(1), SessionStep::Ended);
    EXPECT_EQ(side[1].session.stepped, 3);
    EXPECT_TRUE(session_confirmed(side[0].session));
    EXPECT_TRUE(session_confirmed(side[1].session));
    EXPECT_TRUE(side[0].state == side[1].state);
}

// One machine's rules go astray after tick 50: the hashes after tick 90 tell, and both stop.
TEST_F(SessionTest, MachinesThatCameToDifferentStatesDisagreeAndStop) {
    side[1].corrupt_after = 50;
    SessionStep last[PLAYER_COUNT] = {};
    for (int t = 0; t < 200; ++t) {
        for (int p = 0; p < PLAYER_COUNT; ++p)
            last[p] = tick(p);
        deliver(0);
        deliver(1);
    }
    EXPECT_EQ(last[0], SessionStep::Disagree);
    EXPECT_EQ(last[1], SessionStep::Disagree);
    EXPECT_EQ(side[0].session.disagree_tick, 90);
}

// Player 1 leaves before tick 3; player 2 hears of it only after it has stood at tick 3 with
// every frame before it known, when 3 was no count to compare: it takes its hash of that end all
// the same. Each machine has finished only once the other's hash of the end has come.
TEST_F(SessionTest, ALeftMatchFinishesOnceEachHasTheOthersHashOfItsEnd) {
    for (int t = 0; t < 3; ++t) {
        tick(0);
        tick(1);
    }
    deliver(0);
    deliver(1);
    EXPECT_EQ(tick(1), SessionStep::Stepped);
    NetFrame leave;
    leave.leave = true;
    EXPECT_EQ(tick(0, leave), SessionStep::Ended);
    EXPECT_TRUE(session_confirmed(side[0].session));
    EXPECT_FALSE(session_finished(side[0].session));
    EXPECT_TRUE(session_owes_frames(side[0].session));

    deliver(0);
    EXPECT_EQ(tick(1), SessionStep::Ended);
    EXPECT_EQ(side[1].session.stepped, 3);
    EXPECT_TRUE(session_finished(side[1].session));
    EXPECT_FALSE(session_owes_frames(side[1].session));
    deliver(1);
    EXPECT_TRUE(session_finished(side[0].session));
    EXPECT_FALSE(session_owes_frames(side[0].session));
    EXPECT_TRUE(side[0].state == side[1].state);
}

// One machine's rules go astray in the last second, after the last regular hash: the hashes of
// the end tell, and neither machine takes the match for finished.
TEST_F(SessionTest, MachinesThatDisagreeOnlyAtTheEndDoNotFinish) {
    side[1].corrupt_after = MATCH_TICKS - 30;
    SessionStep last[PLAYER_COUNT] = {};
    for (int t = 0; t < MATCH_TICKS + 20; ++t) {
        for (int p = 0; p < PLAYER_COUNT; ++p)
            last[p] = tick(p);
        deliver(0);
        deliver(1);
    }
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        EXPECT_EQ(last[p], SessionStep::Disagree) << p;
        EXPECT_TRUE(session_confirmed(side[p].session)) << p;
        EXPECT_FALSE(session_finished(side[p].session)) << p;
        EXPECT_EQ(side[p].session.disagree_tick, MATCH_TICKS) << p;
    }
}

// Frames of another match, or beyond any tick the other machine could have reached, are dropped
// and counted, and change nothing; so is a Resume of a tick it could not have stood at.
TEST_F(SessionTest, FramesOutsideTheWindowOrOfAnotherMatchAreDropped) {
    NetMessage stray;
    stray.type = NetType::Frames;
    stray.match = 2;
    stray.frames.assign(3, holding_right());
    session_receive(side[0].session, stray);
    stray.match = 1;
    stray.first_tick = 1;
    session_receive(side[0].session, stray);
    stray.first_tick = 0;
    stray.frames.assign(40, holding_right());
    session_receive(side[0].session, stray);
    NetMessage resume;
    resume.type = NetType::Resume;
    resume.match = 1;
    resume.tick = 500;
    session_receive(side[0].session, resume);
    EXPECT_EQ(side[0].session.frames_dropped, 4);
    EXPECT_EQ(side[0].session.known[1], 0);
    EXPECT_FALSE(side[0].session.resumed[500]);
}

// Whole matches over links from a perfect one to 300 ms and 10 % loss, and with a pause and a
// leave: both machines come to one state, the one their controls give offline, and the time-up
// sound plays once on each.
TEST_F(GameTest, WholeMatchesOverPoorLinksEndTheSameOnBothMachines) {
    struct Case {
        double rtt, loss;
        int delay, leave, pause;
    };
    const Case cases[] = {{0, 0, 0, 0, 0},
                          {80, 0.05, 2, 0, 0},
                          {300, 0.10, 0, 0, 0},
                          {150, 0.02, 3, 0, 400},
                          {120, 0.03, 1, 700, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE("round trip " + std::to_string(c.rtt));
        SimMatch m;
        m.seed = 5;
        m.link.round_trip_ms = c.rtt;
        m.link.jitter_ms = c.rtt / 10;
        m.link.loss = c.loss;
        m.link.duplicate = c.loss / 2;
        m.link.reorder = c.loss;
        m.input_delay = c.delay;
        m.host_leaves_at = c.leave;
        m.host_pauses_at = c.pause;
        m.pause_ms = 1500;
        const SimOutcome o = simulate_match(m);
        for (const SimSide &s : o.side) {
            EXPECT_TRUE(s.finished);
            EXPECT_FALSE(s.disagreed);
            EXPECT_EQ(s.final_hash, o.offline_hash);
            EXPECT_EQ(s.end, c.leave ? c.leave : MATCH_TICKS);
            EXPECT_EQ(s.time_up_sounds, c.leave ? 0 : 1);
            EXPECT_LE(s.deepest_rollback, SESSION_MAX_GUESS);
        }
        EXPECT_EQ(o.side[0].final_hash, o.side[1].final_hash);
        EXPECT_EQ(static_cast<int>(o.controls[0].size()), o.side[0].end);
    }
}

// The joiner starts half a second after the host: the host lets ticks go by until both step the
// same tick within a tick or two, and neither is always the one that waits.
TEST_F(GameTest, TheMachineAheadSlowsUntilBothStepTogether) {
    SimMatch m;
    m.seed = 6;
    m.link.round_trip_ms = 60;
    m.start_gap_ms = 500;
    const SimOutcome o = simulate_match(m);
    EXPECT_GT(o.side[0].ticks_slowed, 5);
    EXPECT_EQ(o.side[1].ticks_slowed, 0);
    EXPECT_LE(o.side[0].widest_gap, 2);
    EXPECT_EQ(o.side[0].final_hash, o.side[1].final_hash);
}

} // namespace
