// Writes the replays committed in tests/data/replays: matches played in-process through the real
// match screen, its recorder and its controls seam, with keys held by a script and the computer
// at each level. The test that replays them pins their scores and hashes; run this again only to
// make them anew, and write the figures it prints into that test.
//   pellmarsh_make_replays DIR
#include "match/computer_seat.h"
#include "match/match_screen.h"
#include "match/replay_files.h"
#include "shell/keys.h"
#include "shell/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A person's hands: a computer of its own decides what to hold, and the script presses those keys
// on the keyboard, where the game reads them as it reads a person's. Blasts and Escape may be
// added at the ticks the script gives.
struct Script {
    ComputerLevel hands;
    int blast_at[BLASTS_PER_MATCH];
    int escape_at;
};

ComputerMind minds[PLAYER_COUNT];

void press_keys(int p, const PlayerControls &c) {
    key[KEY_MOVE_UP[p]] = c.up;
    key[KEY_MOVE_DOWN[p]] = c.down;
    key[KEY_MOVE_LEFT[p]] = c.left;
    key[KEY_MOVE_RIGHT[p]] = c.right;
    key[KEY_BLAST[p]] = c.blast;
    key[KEY_DROP[p]] = c.drop;
}

void hold_keys(const Script &s, int tick) {
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        if (computer_level(p) != ComputerLevel::Off)
            continue;
        PlayerControls c = computer_decide(minds[p], match);
        for (int at : s.blast_at)
            if (at && (tick == at || tick == at + 1))
                c.blast = tick == at + 1;
        press_keys(p, c);
    }
    key[KEY_ESC] = s.escape_at && tick >= s.escape_at;
}

void play(const char *dir, const char *name, unsigned seed, ComputerLevel computer,
          const Script &script) {
    std::srand(seed);
    play_by_computer(1, computer);
    for (int p = 0; p < PLAYER_COUNT; ++p)
        minds[p] = new_computer_mind(script.hands, p);
    match_enter();
    for (int tick = 0; !match_is_done(); ++tick) {
        hold_keys(script, tick);
        match_update();
    }
    const Replay &r = played_match_record();
    std::string error;
    const std::string path = std::string(dir) + "/" + name;
    if (!write_replay_file(path, r, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    std::printf("{\"%s\", ComputerLevel::%s, %d, %d, %d, 0x%016llxull},\n", name,
                computer_level_name(computer), r.ticks(), r.final_score[0], r.final_score[1],
                static_cast<unsigned long long>(r.final_hash));
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pellmarsh_make_replays DIR\n");
        return 2;
    }
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
        return 1;
    const char *dir = argv[1];
    const ComputerLevel easy = ComputerLevel::Easy, normal = ComputerLevel::Normal;
    play(dir, "two_people.replay", 11, ComputerLevel::Off, {normal, {}, 0});
    play(dir, "computer_easy.replay", 12, ComputerLevel::Easy, {normal, {}, 0});
    play(dir, "computer_normal.replay", 13, ComputerLevel::Normal, {easy, {}, 0});
    play(dir, "computer_hard.replay", 14, ComputerLevel::Hard, {normal, {}, 0});
    play(dir, "left_with_escape.replay", 15, ComputerLevel::Off, {normal, {}, 600});
    play(dir, "every_blast.replay", 16, ComputerLevel::Off, {easy, {300, 700, 1100}, 0});
    return 0;
}
