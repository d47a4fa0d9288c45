// What the deterministic part of the game is made of: the field's size, the tick rate, the two
// players and who plays them. Replays and online play depend on these alone, so this folder
// knows nothing of the platform (no Allegro, no ENet) and everything else may build on it.
#pragma once

struct Vec2 {
    float x;
    float y;
};

constexpr int FIELD_W = 320;
constexpr int FIELD_H = 240;
constexpr int TICK_RATE = 45;
constexpr int PLAYER_COUNT = 2;

// Who plays a side: a person (Off) or the computer at one of three levels. Replays and the online
// Start keep it as a number, 0 to 3 in this order.
enum class ComputerLevel { Off, Easy, Normal, Hard };
