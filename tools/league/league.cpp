// A league of seeded matches on the game's own rules, with no display: the computer player at
// each level against an idle player, against a greedy carrier and against the other levels, and
// the greedy carrier against the idle player and itself as the baseline. Each layout is played
// twice, the sides swapped, so neither contender gains from the side it plays.
//
//   pellmarsh_league [--matches N] [--first-seed S] [--check]
//
// N matches per pairing (even; default 200) from the layouts dealt after srand(S), srand(S + 1),
// ... Prints, per pairing, the first contender's wins, draws and losses, its share of the points
// (a draw counts half) and both mean scores. --check also judges each pairing against the
// strength the computer must show and exits with status 1 if any falls short.
#include "match/computer_seat.h"
#include "match/match_screen.h"
#include "shell/controls.h"

#include <getopt.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// --- Contenders that are not the computer ---

PlayerControls idle_controls(int) {
    return {};
}

bool reachable(Vec2 at) {
    return at.x >= 2 && at.x <= FIELD_W - 2 && at.y >= 2 && at.y <= FIELD_H - 2;
}

bool in_own_goal_area(int p, int i) {
    return dist_sq(match.goal_pos[p].x, match.goal_pos[p].y, match.ball_pos[i].x,
                   match.ball_pos[i].y) < GOAL_RADIUS_SQ;
}

void walk_toward(PlayerControls &c, Vec2 from, Vec2 to) {
    c.left = to.x < from.x - 1;
    c.right = to.x > from.x + 1;
    c.up = to.y < from.y - 1;
    c.down = to.y > from.y + 1;
}

// The baseline: walks to the nearest ball that lies neither in its own goal nor in anyone's
// hands, carries it to its own goal's centre, lets go there, and repeats; never blasts; reads
// the match as it is, with no delay.
PlayerControls greedy_controls(int p) {
    PlayerControls c;
    const Vec2 pos = match.player_pos[p];
    if (match.carried_ball[p] >= 0) {
        if (std::fabs(pos.x - match.goal_pos[p].x) <= 1 &&
            std::fabs(pos.y - match.goal_pos[p].y) <= 1)
            c.drop = true;
        else
            walk_toward(c, pos, match.goal_pos[p]);
        return c;
    }
    int nearest = NO_BALL;
    double nearest_d = 0;
    for (int i = 0; i < BALL_COUNT; ++i) {
        if (i == match.carried_ball[0] || i == match.carried_ball[1] || in_own_goal_area(p, i) ||
            !reachable(match.ball_pos[i]))
            continue;
        double d = dist_sq(pos.x, pos.y, match.ball_pos[i].x, match.ball_pos[i].y);
        if (nearest == NO_BALL || d < nearest_d) {
            nearest = i;
            nearest_d = d;
        }
    }
    if (nearest != NO_BALL)
        walk_toward(c, pos, match.ball_pos[nearest]);
    // Leaving the centre, it keeps its hands off the balls it has just let go there.
    int under = ball_within_reach(match.ball_pos, stepped_position(pos, c));
    c.drop = under != NO_BALL && in_own_goal_area(p, under);
    return c;
}

// --- Contenders and pairings ---

struct Contender {
    const char *name;
    ComputerLevel level; // Off for the two that are not the computer
    ControlsSource source;
};

const Contender IDLE = {"idle", ComputerLevel::Off, idle_controls};
const Contender GREEDY = {"greedy", ComputerLevel::Off, greedy_controls};
const Contender EASY = {"easy", ComputerLevel::Easy, nullptr};
const Contender NORMAL = {"normal", ComputerLevel::Normal, nullptr};
const Contender HARD = {"hard", ComputerLevel::Hard, nullptr};

void seat(int p, const Contender &c) {
    play_by_computer(p, c.level);
    if (c.level == ComputerLevel::Off)
        set_controls_source(p, c.source);
}

// What the first contender of a pairing must show, if anything.
enum class Bar { None, BeatsIdle, PointsAtLeast, WinsAtLeast, WinsAtMost, Baseline };

struct Pairing {
    const Contender *a, *b;
    Bar bar;
    double share; // for PointsAtLeast, WinsAtLeast, WinsAtMost
};

const Pairing PAIRINGS[] = {
    {&GREEDY, &IDLE, Bar::Baseline, 0},
    // Half the points by construction: both games of a layout are the same game, sides swapped.
    {&GREEDY, &GREEDY, Bar::None, 0},
    {&EASY, &IDLE, Bar::BeatsIdle, 0.9},
    {&NORMAL, &IDLE, Bar::BeatsIdle, 0.9},
    {&HARD, &IDLE, Bar::BeatsIdle, 0.9},
    {&NORMAL, &EASY, Bar::PointsAtLeast, 0.7},
    {&HARD, &NORMAL, Bar::PointsAtLeast, 0.7},
    {&HARD, &EASY, Bar::None, 0},
    {&EASY, &GREEDY, Bar::WinsAtMost, 0.5},
    {&NORMAL, &GREEDY, Bar::WinsAtLeast, 0.6},
    {&HARD, &GREEDY, Bar::WinsAtLeast, 0.8},
};

struct Tally {
    int wins = 0, draws = 0, losses = 0;
    long score_a = 0, score_b = 0;
    // Matches the first contender did not win against an idle player, for the report.
    std::vector<std::string> notes;
    int matches() const { return wins + draws + losses; }
    double win_share() const { return matches() ? double(wins) / matches() : 0; }
    double points_share() const { return matches() ? (wins + 0.5 * draws) / matches() : 0; }
};

Tally play_pairing(const Pairing &pairing, int matches, unsigned first_seed) {
    Tally t;
    for (int m = 0; m < matches; ++m) {
        const unsigned seed = first_seed + m / 2;
        // Even matches seat the first contender as player 1, odd ones as player 2.
        const int a = m % 2;
        srand(seed);
        seat(a, *pairing.a);
        seat(1 - a, *pairing.b);
        match_enter();
        while (!match_is_done())
            match_update();
        const int sa = match.score[a], sb = match.score[1 - a];
        t.score_a += sa;
        t.score_b += sb;
        if (sa > sb) {
            ++t.wins;
        } else {
            (sa == sb ? t.draws : t.losses) += 1;
            if (pairing.bar == Bar::BeatsIdle) {
                char note[160];
                std::snprintf(note, sizeof note,
                              "%s as player %d, seed %u: %d:%d, goal centres %.1f pixels apart",
                              sa == sb ? "draw" : "LOSS", a + 1, seed, sa, sb,
                              std::sqrt(dist_sq(match.goal_pos[0].x, match.goal_pos[0].y,
                                                match.goal_pos[1].x, match.goal_pos[1].y)));
                t.notes.push_back(note);
            }
        }
    }
    return t;
}

// Judges a tally; writes what was asked into `asked`.
bool meets_bar(const Pairing &p, const Tally &t, std::string &asked) {
    char text[96];
    switch (p.bar) {
    case Bar::None:
        asked = "";
        return true;
    case Bar::BeatsIdle:
        std::snprintf(text, sizeof text, "wins >= %.0f%%, no loss", 100 * p.share);
        asked = text;
        return t.win_share() >= p.share && t.losses == 0;
    case Bar::PointsAtLeast:
        std::snprintf(text, sizeof text, "points >= %.0f%%", 100 * p.share);
        asked = text;
        return t.points_share() >= p.share;
    case Bar::WinsAtLeast:
        std::snprintf(text, sizeof text, "wins >= %.0f%%", 100 * p.share);
        asked = text;
        return t.win_share() >= p.share;
    case Bar::WinsAtMost:
        // A draw counts half here too, so that drawing cannot hide strength.
        std::snprintf(text, sizeof text, "points <= %.0f%%", 100 * p.share);
        asked = text;
        return t.points_share() <= p.share;
    case Bar::Baseline: {
        // The baseline is the one it is meant to be: about 15 balls a match against nobody.
        asked = "mean 12-18 balls";
        const double mean = double(t.score_a) / t.matches();
        return mean >= 12 && mean <= 18;
    }
    }
    return false;
}

void usage_and_exit() {
    std::fprintf(stderr, "usage: pellmarsh_league [--matches N] [--first-seed S] [--check]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char **argv) {
    int matches = 200;
    unsigned first_seed = 1;
    bool check = false;
    const option options[] = {{"matches", required_argument, nullptr, 'n'},
                              {"first-seed", required_argument, nullptr, 's'},
                              {"check", no_argument, nullptr, 'c'},
                              {nullptr, 0, nullptr, 0}};
    int opt;
    while ((opt = getopt_long(argc, argv, "", options, nullptr)) != -1) {
        char *end = nullptr;
        switch (opt) {
        case 'n':
            matches = static_cast<int>(std::strtol(optarg, &end, 10));
            if (*end || matches < 2 || matches % 2)
                usage_and_exit();
            break;
        case 's':
            first_seed = static_cast<unsigned>(std::strtoul(optarg, &end, 10));
            if (*end)
                usage_and_exit();
            break;
        case 'c':
            check = true;
            break;
        default:
            usage_and_exit();
        }
    }
    if (optind < argc)
        usage_and_exit();

    std::printf("%d matches per pairing, layouts of seeds %u to %u, each played with the sides "
                "swapped\n\n",
                matches, first_seed, first_seed + matches / 2 - 1);
    std::printf("%-17s %5s %5s %6s %6s %7s %7s %7s  %s\n", "pairing", "wins", "draws", "losses",
                "wins%", "points%", "mean A", "mean B", check ? "asked" : "");
    const auto started = std::chrono::steady_clock::now();
    bool all_met = true;
    std::vector<std::string> notes;
    for (const Pairing &p : PAIRINGS) {
        const Tally t = play_pairing(p, matches, first_seed);
        std::string asked;
        const bool met = meets_bar(p, t, asked);
        all_met = all_met && met;
        const std::string name = std::string(p.a->name) + " v " + p.b->name;
        std::printf("%-17s %5d %5d %6d %6.1f %7.1f %7.2f %7.2f  %s%s\n", name.c_str(), t.wins,
                    t.draws, t.losses, 100 * t.win_share(), 100 * t.points_share(),
                    double(t.score_a) / matches, double(t.score_b) / matches,
                    check && !asked.empty() ? (met ? "met: " : "NOT MET: ") : "",
                    check ? asked.c_str() : "");
        for (const std::string &n : t.notes)
            notes.push_back(name + ": " + n);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Goals dealt on one spot force a draw: every ball counts for both.
    std::printf("\nMatches of the computer against the idle player not won:%s\n",
                notes.empty() ? " none" : "");
    for (const std::string &n : notes)
        std::printf("  %s\n", n.c_str());
    std::printf("\n%zu pairings in %.1f s\n", sizeof PAIRINGS / sizeof PAIRINGS[0], seconds);
    if (check)
        std::printf("%s\n", all_met ? "every bar met" : "SOME BAR NOT MET");
    return check && !all_met ? 1 : 0;
}
