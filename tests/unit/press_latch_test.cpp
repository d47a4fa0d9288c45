#include "support.h"

#include "shell/keys.h"

#include <string>

using PressLatchTest = GameTest;

// keys: the key's state tick by tick ('#' down, '.' up); the result marks the ticks it acted on.
static std::string presses(bool latch, const std::string &keys) {
    std::string acted;
    for (char k : keys)
        acted += pressed_afresh(latch, k == '#') ? '!' : '.';
    return acted;
}

TEST_F(PressLatchTest, APressActsOnceAndAKeyHeldFromEntryWaitsForTheNextPress) {
    struct Case {
        bool latch_on_entry;
        const char *keys;
        const char *acted;
    };
    const Case cases[] = {
        {false, "#####", "!...."}, // held: acts once, on its first tick
        {false, "#.#.#", "!.!.!"}, // every fresh press acts
        {true, "###.#", "....!"},  // held since entry: only after a release
        {true, "..#..", "..!.."},  // up at entry: the latch follows the key
    };
    for (const Case &c : cases)
        EXPECT_EQ(presses(c.latch_on_entry, c.keys), c.acted)
            << "latch " << c.latch_on_entry << ", keys " << c.keys;
}

// Player 1 (green) plays on the arrows, player 2 (blue) on the left hand.
TEST_F(PressLatchTest, EachPlayerHasItsOwnKeys) {
    struct Binding {
        const char *what;
        const int *keys;
        int p1, p2;
    };
    const Binding bindings[] = {
        {"up", KEY_MOVE_UP, KEY_UP, KEY_W},       {"down", KEY_MOVE_DOWN, KEY_DOWN, KEY_S},
        {"left", KEY_MOVE_LEFT, KEY_LEFT, KEY_A}, {"right", KEY_MOVE_RIGHT, KEY_RIGHT, KEY_D},
        {"blast", KEY_BLAST, KEY_M, KEY_U},       {"let go", KEY_DROP, KEY_SPACE, KEY_Y},
    };
    for (const Binding &b : bindings) {
        EXPECT_EQ(b.keys[0], b.p1) << "player 1 " << b.what;
        EXPECT_EQ(b.keys[1], b.p2) << "player 2 " << b.what;
    }
}
