// Replays: the committed matches replayed to their pinned scores and hashes, a live match and
// its record stepped again to the same state, the hash of the state, the rollback sync test,
// files that are not replays, the replay screen, and where every match is kept.
#include "files_fixture.h"
#include "match_fixture.h"

#include "app/flow.h"
#include "match/computer_seat.h"
#include "match/final_scores.h"
#include "core/version.h"
#include "match/replay_files.h"
#include "match/replay_shelf.h"
#include "shell/options.h"
#include "match/sync_test.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

namespace fs = std::filesystem;

const std::string REPLAYS = PELLMARSH_TEST_DATA "/replays/";

std::vector<uint8_t> file_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// --- The committed replays ---

struct Committed {
    const char *file;
    ComputerLevel player2;
    int ticks;
    int score1, score2;
    uint64_t hash;
};
void PrintTo(const Committed &c, std::ostream *os) {
    *os << c.file;
}

// Written down when tests/unit/make_replays.cpp made them; every build must come to these.
const Committed COMMITTED[] = {
    {"two_people.replay", ComputerLevel::Off, 1350, 2, 4, 0x6839ad1d1de0b4a7ull},
    {"computer_easy.replay", ComputerLevel::Easy, 1350, 14, 1, 0x3c220e496193dc0cull},
    {"computer_normal.replay", ComputerLevel::Normal, 1350, 1, 14, 0x2c49a36dd037247full},
    {"computer_hard.replay", ComputerLevel::Hard, 1350, 1, 2, 0x43f43a5fc10b10b7ull},
    {"left_with_escape.replay", ComputerLevel::Off, 601, 2, 7, 0xfd663e4888ea5c66ull},
    {"every_blast.replay", ComputerLevel::Off, 1350, 8, 11, 0x67c9abd770346e66ull},
};

class CommittedReplayTest : public GameTest, public ::testing::WithParamInterface<Committed> {};

TEST_P(CommittedReplayTest, ReplaysToItsPinnedScoresAndHash) {
    const Committed &c = GetParam();
    Replay r;
    std::string error;
    ASSERT_TRUE(read_replay_file(REPLAYS + c.file, r, error)) << error;
    EXPECT_EQ(r.played_by[0], ComputerLevel::Off);
    EXPECT_EQ(r.played_by[1], c.player2);
    EXPECT_EQ(r.ticks(), c.ticks);

    const ReplayOutcome o = replay_outcome(r);
    EXPECT_EQ(o.final_state.score[0], c.score1);
    EXPECT_EQ(o.final_state.score[1], c.score2);
    EXPECT_EQ(o.final_hash, c.hash);
    EXPECT_EQ(o.final_state.match_over, c.ticks == MATCH_TICKS);

    std::string line;
    EXPECT_TRUE(check_replay(r, line)) << line;
    char want[96];
    std::snprintf(want, sizeof want, "player 1: %d, player 2: %d, hash %016llx: as recorded",
                  c.score1, c.score2, static_cast<unsigned long long>(c.hash));
    EXPECT_EQ(line, want);
    // Written again, the replay is the same bytes.
    EXPECT_EQ(encode_replay(r), file_bytes(REPLAYS + c.file));
}

INSTANTIATE_TEST_SUITE_P(Files, CommittedReplayTest, ::testing::ValuesIn(COMMITTED),
                         [](const auto &info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

// The every-blast match fires all six; the others keep some.
TEST_F(GameTest, TheEveryBlastReplayFiresEveryBlast) {
    Replay r;
    std::string error;
    ASSERT_TRUE(read_replay_file(REPLAYS + "every_blast.replay", r, error)) << error;
    EXPECT_EQ(replay_outcome(r).final_state.blasts_left[0], 0);
    EXPECT_EQ(replay_outcome(r).final_state.blasts_left[1], 0);
}

// A control changed at one tick changes where the match goes, and the check says so.
TEST_F(GameTest, AReplayWithOneControlChangedFailsItsCheck) {
    Replay r;
    std::string error;
    ASSERT_TRUE(read_replay_file(REPLAYS + "two_people.replay", r, error)) << error;
    PlayerControls &c = r.controls[0][700];
    c.right = !c.right;
    std::string line;
    EXPECT_FALSE(check_replay(r, line));
    EXPECT_NE(line.find(": recorded player 1: 2, player 2: 4, hash 6839ad1d1de0b4a7"),
              std::string::npos)
        << line;
}

// Every ball in one goal is a score a match can end on, and its replay is read as any other.
TEST_F(GameTest, AReplayEndingWithAllTwentyBallsInOneGoalIsRead) {
    Replay r;
    std::string error;
    ASSERT_TRUE(read_replay_file(REPLAYS + "two_people.replay", r, error)) << error;
    r.final_score[0] = BALL_COUNT;
    const std::vector<uint8_t> bytes = encode_replay(r);
    Replay read;
    ASSERT_TRUE(decode_replay(bytes.data(), bytes.size(), read, error)) << error;
    EXPECT_EQ(read.final_score[0], BALL_COUNT);
}

// --- A live match and its record ---

// Player 1 on scripted keys, player 2 the computer, the clock run out: stepping the record from
// its layout gives the very state the screen ended on.
TEST_F(GameTest, ALiveMatchRecordedReplaysToTheSameState) {
    std::mt19937 rng(7);
    std::srand(5);
    play_by_computer(1, ComputerLevel::Hard);
    match_enter();
    while (!match_is_done()) {
        for (int k : {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_M, KEY_SPACE})
            if (rng() % 20 == 0)
                key[k] = !key[k];
        match_update();
    }
    ASSERT_TRUE(match_over);
    const Replay &r = played_match_record();
    EXPECT_EQ(r.ticks(), MATCH_TICKS);
    EXPECT_EQ(r.played_by[1], ComputerLevel::Hard);
    EXPECT_EQ(r.game_version, game_version());

    Replay decoded;
    std::string error;
    const std::vector<uint8_t> bytes = encode_replay(r);
    ASSERT_TRUE(decode_replay(bytes.data(), bytes.size(), decoded, error)) << error;
    EXPECT_LT(bytes.size(), 4096u);
    const ReplayOutcome o = replay_outcome(decoded);
    EXPECT_TRUE(o.final_state == match);
    EXPECT_EQ(o.final_hash, match_hash(match));
    EXPECT_EQ(decoded.final_hash, match_hash(match));
}

// Left with Escape: the record stops at the tick that read it, and replays to where it stood.
TEST_F(GameTest, AMatchLeftWithEscapeIsRecordedUpToWhereItWasLeft) {
    lay_out_match();
    place_ball(2, 70.5f, 70.5f);
    press(KEY_RIGHT);
    run_ticks(match_update, 40);
    press(KEY_ESC);
    match_update();
    ASSERT_TRUE(match_is_done());
    const Replay &r = played_match_record();
    EXPECT_EQ(r.ticks(), 41);
    EXPECT_TRUE(r.controls[0][40].right);
    EXPECT_FALSE(r.controls[1][40].right);
}

// --- The hash ---

// The hash of a dealt match is a fixed function of its values: pinned here, as a replay or the
// other machine of an online match would see it.
TEST_F(GameTest, TheStateHashIsPinnedAndTellsEveryMemberApart) {
    std::srand(1);
    const MatchState dealt = start_match(deal_layout());
    EXPECT_EQ(match_hash(dealt), 0xe866f1432315562eull);

    struct Change {
        const char *member;
        void (*change)(MatchState &);
    };
    const Change changes[] = {
        {"ball_pos", [](MatchState &s) { s.ball_pos[19].y += 0.5f; }},
        {"ball_pushed", [](MatchState &s) { s.ball_pushed[3] = true; }},
        {"ball_push_ticks", [](MatchState &s) { s.ball_push_ticks[0] = 1; }},
        {"ball_push_from", [](MatchState &s) { s.ball_push_from[7].x = -0.0f; }},
        {"player_pos", [](MatchState &s) { s.player_pos[1].x += 2; }},
        {"goal_pos", [](MatchState &s) { s.goal_pos[0].y += 1; }},
        {"carried_ball", [](MatchState &s) { s.carried_ball[1] = 4; }},
        {"blasts_left", [](MatchState &s) { s.blasts_left[0] = 2; }},
        {"blast_key_latch", [](MatchState &s) { s.blast_key_latch[1] = false; }},
        {"score", [](MatchState &s) { s.score[1] += 1; }},
        {"ticks_left", [](MatchState &s) { s.ticks_left -= 1; }},
        {"match_over", [](MatchState &s) { s.match_over = true; }},
    };
    for (const Change &c : changes) {
        MatchState changed = dealt;
        c.change(changed);
        EXPECT_NE(match_hash(changed), match_hash(dealt)) << c.member;
        EXPECT_FALSE(changed == dealt) << c.member;
        EXPECT_TRUE(changed == changed) << c.member;
    }
}

// --- The rollback sync test ---

// Whole matches, the computer at each level on both sides, and random controls held for
// stretches: going back 1 to 8 ticks and stepping forward again always comes to the same hash.
TEST_F(GameTest, RollingBackAnyTickUpToEightStepsToTheSameState) {
    const ComputerLevel levels[] = {ComputerLevel::Easy, ComputerLevel::Normal,
                                    ComputerLevel::Hard};
    int blasted_ticks = 0;
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n < 3 ? computer_level_name(levels[n]) : "random");
        std::srand(20 + n);
        const MatchState first = start_match(deal_layout());
        ComputerMind minds[PLAYER_COUNT] = {};
        std::mt19937 rng(n);
        PlayerControls random_held[PLAYER_COUNT];
        for (int p = 0; p < PLAYER_COUNT; ++p)
            minds[p] = new_computer_mind(n < 3 ? levels[n] : ComputerLevel::Off, p);
        int ticks = 0;
        SyncFault fault;
        const bool in_sync = sync_test(
            first, MATCH_TICKS, ROLLBACK_MAX_DEPTH,
            [&](const MatchState &now, PlayerControls held[PLAYER_COUNT]) {
                ++ticks;
                blasted_ticks += now.blasts_left[0] + now.blasts_left[1] < 6;
                for (int p = 0; p < PLAYER_COUNT; ++p) {
                    if (n < 3) {
                        held[p] = computer_decide(minds[p], now);
                        continue;
                    }
                    bool *bits[] = {&random_held[p].up,    &random_held[p].down,
                                    &random_held[p].left,  &random_held[p].right,
                                    &random_held[p].blast, &random_held[p].drop};
                    for (bool *b : bits)
                        if (rng() % 12 == 0)
                            *b = !*b;
                    held[p] = random_held[p];
                }
            },
            fault);
        EXPECT_TRUE(in_sync) << "tick " << fault.tick << " stepped again from " << fault.depth
                             << " back";
        EXPECT_EQ(ticks, MATCH_TICKS) << "the whole match";
    }
    EXPECT_GT(blasted_ticks, 0) << "blasts, and the pushes they start, are rolled back too";
}

// A tick that keeps something outside the state is caught: this one moves player 1 a little
// further every 50th time it is called, wherever in the match that call falls.
int leaky_calls = 0;
TickEvents leaky_step(MatchState &s, const PlayerControls held[PLAYER_COUNT]) {
    const TickEvents e = step_match(s, held);
    if (++leaky_calls % 50 == 0)
        s.player_pos[0].x += 1;
    return e;
}

// The sync test of a match of nothing held, stepped by `step`: the fault it finds, if any.
bool sync_test_by(MatchStepper step, SyncFault &fault) {
    std::srand(3);
    return sync_test(
        start_match(deal_layout()), MATCH_TICKS, ROLLBACK_MAX_DEPTH,
        [](const MatchState &, PlayerControls held[PLAYER_COUNT]) { held[0] = held[1] = {}; },
        fault, step);
}

TEST_F(GameTest, TheSyncTestFindsStateTheMatchDoesNotHold) {
    SyncFault fault;
    leaky_calls = 0;
    EXPECT_FALSE(sync_test_by(leaky_step, fault));
    EXPECT_GT(fault.tick, 0);
    EXPECT_NE(fault.stepped_on, fault.stepped_again);
}

// Steps as the rules do, but the 37th time it steps the match's 101st tick it moves player 1 a
// little: the times a sync test that goes back 1 to 8 ticks steps that tick, so that only the
// deepest rollback, the last to step it, comes out otherwise.
int deep_calls = 0;
TickEvents deep_leak(MatchState &s, const PlayerControls held[PLAYER_COUNT]) {
    const bool tick_101 = MATCH_TICKS - s.ticks_left == 100;
    const TickEvents e = step_match(s, held);
    if (tick_101 && ++deep_calls == 37)
        s.player_pos[0].x += 1;
    return e;
}

TEST_F(GameTest, TheSyncTestGoesEightTicksBackAndNamesTheTickItSteppedAgain) {
    SyncFault fault;
    deep_calls = 0;
    EXPECT_FALSE(sync_test_by(deep_leak, fault));
    // Tick 101 went wrong when stepped again from 8 back, after tick 108 had been stepped on.
    EXPECT_EQ(fault.depth, 8);
    EXPECT_EQ(fault.tick, 108);
}

// --- Files that are not replays ---

// Offsets of the fields of a replay with a game version of `v` characters.
struct Fields {
    size_t format = 8, version_size = 10, version = 11, players, layout, ticks, controls, scores,
           hash;
    Fields(size_t v, size_t tick_count)
        : players(11 + v), layout(players + 2), ticks(layout + 88), controls(ticks + 2),
          scores(controls + 2 * tick_count), hash(scores + 2) {}
};

TEST_F(GameTest, AFileThatIsNotAWholeReplayIsNamedInOneLine) {
    TempFolder tmp;
    const std::vector<uint8_t> good = file_bytes(REPLAYS + "left_with_escape.replay");
    Replay r;
    std::string error;
    ASSERT_TRUE(decode_replay(good.data(), good.size(), r, error)) << error;
    const Fields f(r.game_version.size(), 601);
    ASSERT_EQ(f.hash + 8, good.size());

    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    auto flipped = [&](size_t at) {
        std::vector<uint8_t> b = good;
        b[at] ^= 0xff;
        return b;
    };
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        const char *error;
    };
    const Case cases[] = {
        {"empty", {}, "the file is empty"},
        {"foreign", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}, "not a Pellmarsh replay"},
        {"cut in the magic", cut(5), "the replay is cut short, in its first bytes"},
        {"cut in the format", cut(f.format + 1), "the replay is cut short, in its format version"},
        {"cut in the version", cut(f.version + 2), "the replay is cut short, in its game version"},
        {"cut in the players", cut(f.players + 1), "the replay is cut short, in its players"},
        {"cut in the layout", cut(f.layout + 50), "the replay is cut short, in its layout"},
        {"cut in the tick count", cut(f.ticks + 1), "the replay is cut short, in its tick count"},
        {"cut in the controls", cut(f.controls + 100),
         "the replay is cut short: its 601 ticks and results need 1212 bytes, 100 are there"},
        {"cut in the hash", cut(f.hash + 7),
         "the replay is cut short: its 601 ticks and results need 1212 bytes, 1211 are there"},
        {"flipped magic", flipped(2), "not a Pellmarsh replay"},
        {"newer format", with(f.format, {2, 0}),
         "a replay of format 2 (from pellmarsh 1.0.0), newer than this game reads (1)"},
        {"flipped format", flipped(f.format + 1),
         "a replay of format 65281 (from pellmarsh 1.0.0), newer than this game reads (1)"},
        {"format 0", with(f.format, {0, 0}), "damaged: format version 0"},
        {"flipped version size", flipped(f.version_size),
         "damaged: the game's version is 250 characters long"},
        {"flipped version", flipped(f.version),
         "damaged: the game's version holds a character that is not text"},
        {"flipped player", flipped(f.players + 1),
         "damaged: who played player 2 is 255, not 0 to 3"},
        {"flipped layout", flipped(f.layout + 5),
         "damaged: goal 2's x is 65415 places in, where a deal has 209"},
        {"a ball off the deal", with(f.layout + 86, {210, 0}),
         "damaged: ball 19's y is 210 places in, where a deal has 210"},
        {"huge tick count", flipped(f.ticks + 1),
         "damaged: 64857 ticks, more than a match has (1350)"},
        {"flipped controls", flipped(f.controls + 600),
         "damaged: player 1's controls at tick 301 hold unknown bits"},
        {"flipped score", flipped(f.scores + 1),
         "damaged: player 2's final score is 248, more than there are balls"},
        {"a byte too many", longer, "damaged: 1 bytes more than its 601 ticks need"},
    };
    for (const Case &c : cases) {
        Replay out;
        std::string message;
        EXPECT_FALSE(decode_replay(c.bytes.data(), c.bytes.size(), out, message)) << c.what;
        EXPECT_EQ(message, c.error) << c.what;
        // The same through the file, named by its path in one line.
        const std::string path = tmp.path + "/bad.replay";
        write_bytes(path, c.bytes);
        EXPECT_FALSE(read_replay_file(path, out, message)) << c.what;
        EXPECT_EQ(message, path + ": " + c.error) << c.what;
    }
    // A flipped hash reads well; only its check tells.
    Replay flipped_hash;
    const std::vector<uint8_t> b = flipped(f.hash + 3);
    ASSERT_TRUE(decode_replay(b.data(), b.size(), flipped_hash, error)) << error;
    std::string line;
    EXPECT_FALSE(check_replay(flipped_hash, line)) << line;
}

TEST_F(GameTest, WhatIsNoReplayFileIsNamedWithoutWaitingOrReadingItAll) {
    TempFolder tmp;
    const std::string fifo = tmp.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = tmp.path + "/huge.replay";
    std::vector<uint8_t> big = file_bytes(REPLAYS + "two_people.replay");
    big.resize(10 * 1000 * 1000, 0);
    write_bytes(huge, big);
    struct Case {
        std::string path, error;
    };
    const Case cases[] = {
        {tmp.path + "/none.replay", tmp.path + "/none.replay: No such file or directory"},
        {tmp.path, tmp.path + ": is a folder, not a replay"},
        {fifo, fifo + ": is not a file"},
        {"/dev/zero", "/dev/zero: is not a file"},
        {huge, huge + ": too large for a replay (more than 2844 bytes)"},
        {REPLAYS + "two_people.replay/x", REPLAYS + "two_people.replay/x: Not a directory"},
    };
    for (const Case &c : cases) {
        Replay r;
        std::string error;
        EXPECT_FALSE(read_replay_file(c.path, r, error)) << c.path;
        EXPECT_EQ(error, c.error);
    }
}

// Root reads every file whatever its mode, so a run as root (as CI's) reads as nobody instead,
// for that one read, and is root again before anything else happens.
constexpr uid_t NOBODY_UID = 65534;
bool read_without_privilege(const std::string &path, Replay &r, std::string &error) {
    const bool root = geteuid() == 0;
    if (root && seteuid(NOBODY_UID) != 0) {
        error = std::string("cannot leave root: ") + std::strerror(errno);
        return false;
    }
    const bool read = read_replay_file(path, r, error);
    if (root && seteuid(0) != 0)
        std::abort();
    return read;
}

TEST_F(GameTest, AReplayWithoutPermissionToReadIsNamed) {
    TempFolder tmp;
    // Open to all but for the file's own mode, so that only that mode can refuse the read.
    chmod(tmp.path.c_str(), 0755);
    const std::string path = tmp.path + "/locked.replay";
    fs::copy_file(REPLAYS + "two_people.replay", path);
    chmod(path.c_str(), 0644);
    Replay r;
    std::string error;
    ASSERT_TRUE(read_without_privilege(path, r, error)) << error;
    chmod(path.c_str(), 0);
    EXPECT_FALSE(read_without_privilege(path, r, error));
    EXPECT_EQ(error, path + ": Permission denied");
}

// --- Watching a replay ---

class ReplayScreenTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        std::string error;
        ASSERT_TRUE(read_replay_file(REPLAYS + "computer_hard.replay", replay, error)) << error;
        watch_replay(&replay);
    }
    Replay replay;
};

// The recorded controls play the match, not the keys; F runs it four ticks a tick.
TEST_F(ReplayScreenTest, TheRecordedControlsPlayTheMatchAndFRunsItFourTimesAsFast) {
    replay_screen.enter();
    press(KEY_RIGHT);
    press(KEY_W);
    run_ticks(replay_screen.update, 100);
    MatchState expected = start_match(replay.layout);
    for (int t = 0; t < 100; ++t) {
        const PlayerControls held[PLAYER_COUNT] = {replay.controls[0][t], replay.controls[1][t]};
        step_match(expected, held);
    }
    EXPECT_TRUE(match == expected);

    press(KEY_F);
    run_ticks(replay_screen.update, 10);
    EXPECT_EQ(match.ticks_left, MATCH_TICKS - 140);
    release(KEY_F);
    replay_screen.update();
    press(KEY_F);
    run_ticks(replay_screen.update, 10);
    EXPECT_EQ(match.ticks_left, MATCH_TICKS - 154) << "a second press goes back to one";
    replay_screen.draw();
    EXPECT_TRUE(shows_text("replay  F: 4x speed  Esc: leave", 5, FIELD_H - 10,
                           makecol(GREY_DIM, GREY_DIM, GREY_DIM), -1));
}

TEST_F(ReplayScreenTest, ItEndsAtTimeUpWithItsSoundOnceEvenAtFourTimesTheSpeed) {
    replay_screen.enter();
    replay_screen.update();
    press(KEY_F);
    run_ticks(replay_screen.update, MATCH_TICKS / 4 + 1);
    EXPECT_TRUE(match_over);
    EXPECT_TRUE(replay_screen.is_done());
    EXPECT_EQ(audio_log(), (std::vector<AudioEvent>{played_sound(SND_BIG_BANG, 400)}));
    EXPECT_EQ(match_hash(match), 0x43f43a5fc10b10b7ull);
    EXPECT_EQ(scoreboard(match).p2_text, std::string("cpu: 2 (1/3)"));
}

TEST_F(ReplayScreenTest, EscapeLeavesAtOnceAndAReplayOfALeftMatchEndsWhereItWasLeft) {
    replay_screen.enter();
    run_ticks(replay_screen.update, 10);
    press(KEY_ESC);
    replay_screen.update();
    EXPECT_TRUE(replay_screen.is_done());
    EXPECT_FALSE(match_over);

    Replay left;
    std::string error;
    ASSERT_TRUE(read_replay_file(REPLAYS + "left_with_escape.replay", left, error)) << error;
    release(KEY_ESC);
    watch_replay(&left);
    replay_screen.enter();
    run_ticks(replay_screen.update, 601);
    EXPECT_FALSE(replay_screen.is_done()) << "every recorded tick is shown";
    replay_screen.update();
    EXPECT_TRUE(replay_screen.is_done());
    EXPECT_FALSE(match_over);
    EXPECT_EQ(match_hash(match), 0xfd663e4888ea5c66ull);
}

// --- Keeping every match ---

// A test that keeps replays points XDG_STATE_HOME and the record folder at folders of its own;
// both go back to the run's however the test ends, or the matches of the tests after it would
// be kept in a folder already gone.
class KeepingTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        const char *home = std::getenv("XDG_STATE_HOME");
        had_state_home = home != nullptr;
        state_home = home ? home : "";
    }
    void TearDown() override {
        if (had_state_home)
            setenv("XDG_STATE_HOME", state_home.c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
        set_record_folder("");
        GameTest::TearDown();
    }

  private:
    bool had_state_home = false;
    std::string state_home;
};

TEST_F(KeepingTest, EveryMatchIsKeptAsTheLastReplayAndInTheRecordFolder) {
    TempFolder state, records;
    setenv("XDG_STATE_HOME", (state.path + "/deeper").c_str(), 1);
    set_record_folder(records.path);
    Replay r;
    std::string error;
    ASSERT_TRUE(read_replay_file(REPLAYS + "two_people.replay", r, error)) << error;
    keep_replay(r);
    Replay other;
    ASSERT_TRUE(read_replay_file(REPLAYS + "every_blast.replay", other, error)) << error;
    keep_replay(other);

    const std::string last = state.path + "/deeper/pellmarsh/last.replay";
    EXPECT_EQ(file_bytes(last), encode_replay(other)) << "the last match replaces the one before";
    EXPECT_EQ(fs::status(state.path + "/deeper/pellmarsh").permissions() & fs::perms::all,
              fs::perms::owner_all);
    const std::vector<std::string> names = names_in(records.path);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(file_bytes(records.path + "/" + names[0]), encode_replay(r)) << "sorted by time";
    EXPECT_EQ(file_bytes(records.path + "/" + names[1]), encode_replay(other));
    EXPECT_EQ(names_in(state.path + "/deeper/pellmarsh"), std::vector<std::string>{"last.replay"})
        << "no file left half written";
}

// The disk fills half way through the next replay: the last one stays as it was, byte for byte,
// the game says so in one line, and nothing half written is left beside it.
TEST_F(KeepingTest, AReplayCutShortByAFullDiskLeavesTheOldFileWhole) {
    TempFolder state;
    setenv("XDG_STATE_HOME", state.path.c_str(), 1);
    Replay before, next;
    std::string error;
    ASSERT_TRUE(read_replay_file(REPLAYS + "left_with_escape.replay", before, error)) << error;
    ASSERT_TRUE(read_replay_file(REPLAYS + "two_people.replay", next, error)) << error;
    keep_replay(before);
    const std::string folder = state.path + "/pellmarsh";
    ASSERT_EQ(file_bytes(folder + "/last.replay"), encode_replay(before));

    // The message goes to a fresh file, far below the limit.
    testing::internal::CaptureStderr();
    bool limited;
    {
        FileSizeLimit full(encode_replay(next).size() / 2);
        limited = full.in_force;
        keep_replay(next);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(limited) << "no limit on the size of files could be set";
    EXPECT_EQ(said, "pellmarsh: cannot keep the replay: " + folder +
                        "/last.replay: cannot write: " + std::strerror(EFBIG) + "\n");
    EXPECT_EQ(file_bytes(folder + "/last.replay"), encode_replay(before));
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"last.replay"});
}

// A folder where the last replay goes, and a file where its folder goes: the game says so in
// one line and goes on, and leaves no half file beside either.
TEST_F(KeepingTest, AReplayThatCannotBeWrittenIsNamedAndLeavesNoHalfFile) {
    TempFolder tmp;
    const std::string path = tmp.path + "/last.replay";
    fs::create_directory(path);
    write_bytes(path + "/inside", {1});
    Replay r;
    std::string error;
    ASSERT_TRUE(read_replay_file(REPLAYS + "two_people.replay", r, error)) << error;
    EXPECT_FALSE(write_replay_file(path, r, error));
    EXPECT_EQ(error.rfind(path + ": cannot write: ", 0), 0u) << error;
    EXPECT_EQ(names_in(tmp.path), std::vector<std::string>{"last.replay"});
    EXPECT_EQ(file_bytes(path + "/inside"), std::vector<uint8_t>{1});

    setenv("XDG_STATE_HOME", (path + "/inside").c_str(), 1);
    testing::internal::CaptureStderr();
    keep_replay(r);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("pellmarsh: cannot keep the replay: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST(ReplayNameTest, NamesSortByTheMomentInUtc) {
    const long long moments[] = {
        0, 999, 1000, 59999, 60000, 1766000000000, 1766000000001, 1766003599999, 1798761600000};
    std::vector<std::string> names;
    for (long long ms : moments)
        names.push_back(timed_replay_name(ms));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    EXPECT_EQ(timed_replay_name(1766000000001), "2025-12-17_19-33-20.001Z.replay");
}

// --- Watching from the command line ---

// The replay's match and then its final scores, which name the computer as the file says.
TEST_F(GameTest, ARunOutReplayEndsOnItsFinalScores) {
    Replay r;
    std::string error;
    ASSERT_TRUE(read_replay_file(REPLAYS + "computer_normal.replay", r, error)) << error;
    static int screens_run;
    screens_run = 0;
    const Screen final_stand_in = {[] { ++screens_run; }, [] { return true; }, [] {}, [] {}};
    ScreenSet set = game_screens();
    set.final_scores = &final_stand_in;
    pending_ticks.store(MATCH_TICKS);
    // Each pass of the loop runs every pending tick, so one pass plays the whole match.
    run_replay(r, set);
    EXPECT_EQ(screens_run, 1);
    EXPECT_EQ(match.score[1], 14);
    EXPECT_EQ(side_played_by(1), ComputerLevel::Normal);
    EXPECT_EQ(side_played_by(0), ComputerLevel::Off);
}

} // namespace

// The Replays menu's list: the record folder's matches by the moments their names give, newest
// first, a damaged one with its reason, the last replay where its time puts it unless the folder
// holds the same match, and no more than asked for.
TEST_F(KeepingTest, TheKeptReplaysAreListedNewestFirst) {
    TempFolder state, records;
    setenv("XDG_STATE_HOME", state.path.c_str(), 1);
    Replay a, b;
    std::string error;
    ASSERT_TRUE(read_replay_file(REPLAYS + "left_with_escape.replay", a, error)) << error;
    ASSERT_TRUE(read_replay_file(REPLAYS + "two_people.replay", b, error)) << error;
    long long t = 0;
    ASSERT_TRUE(time_of_replay_name("2027-01-02_20-31-07.412Z.replay", t));
    EXPECT_EQ(t, 1798921867412LL);
    EXPECT_FALSE(time_of_replay_name("2027-01-02_20-31-07.412Z.replay.XXXXXX", t));
    EXPECT_FALSE(time_of_replay_name("last.replay", t));
    // Older than the matches this test keeps.
    write_bytes(records.path + "/2026-12-01_20-31-07.412Z.replay", encode_replay(a));
    write_bytes(records.path + "/2026-12-01_20-35-00.000Z.replay", {'j', 'u', 'n', 'k'});
    write_bytes(records.path + "/2026-12-03_09-00-00.000Z.replay", encode_replay(b));
    write_bytes(records.path + "/notes.txt", {'x'});
    set_record_folder(records.path);

    auto names = [](const std::vector<KeptReplay> &kept) {
        std::string s;
        for (const KeptReplay &k : kept)
            s += (s.empty() ? "" : " ") + fs::path(k.path).filename().string() +
                 (k.readable ? "" : " (" + k.error + ")");
        return s;
    };
    const std::string older = "2026-12-03_09-00-00.000Z.replay 2026-12-01_20-35-00.000Z.replay "
                              "(not a Pellmarsh replay) 2026-12-01_20-31-07.412Z.replay";
    EXPECT_EQ(names(kept_replays(50)), older);
    EXPECT_EQ(names(kept_replays(2)),
              "2026-12-03_09-00-00.000Z.replay 2026-12-01_20-35-00.000Z.replay (not a Pellmarsh "
              "replay)");

    // The match just played is kept as the last replay and in the folder: it is listed once.
    keep_replay(b);
    std::vector<KeptReplay> kept = kept_replays(50);
    ASSERT_EQ(kept.size(), 4u) << names(kept);
    EXPECT_NE(fs::path(kept[0].path).filename(), "last.replay");
    EXPECT_EQ(kept[0].replay.final_hash, b.final_hash);
    // A last replay the folder does not hold comes where its time puts it: now, the newest.
    Replay c;
    ASSERT_TRUE(read_replay_file(REPLAYS + "computer_easy.replay", c, error)) << error;
    set_record_folder("");
    keep_replay(c);
    set_record_folder(records.path);
    // Later than the match kept just before it, whatever the file system's clock makes of it.
    const std::string last = state.path + "/pellmarsh/last.replay";
    fs::last_write_time(last, fs::last_write_time(last) + std::chrono::seconds(1));
    kept = kept_replays(50);
    ASSERT_EQ(kept.size(), 5u) << names(kept);
    EXPECT_EQ(fs::path(kept[0].path).filename(), "last.replay");
    EXPECT_EQ(kept[0].replay.final_hash, c.final_hash);
}
