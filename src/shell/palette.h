// The game's colours: the usual ones, and a set that players with any of the three common kinds
// of colour blindness can tell apart. Every screen draws with the colours made from the palette
// in use: col_red is the balls' colour whatever it is, col_green player 1's, col_blue player 2's.
#pragma once

#include "shell/keys.h"

enum class PaletteKind { Usual, ColourBlindSafe };

struct Rgb {
    int r;
    int g;
    int b;
};

struct Palette {
    Rgb ball;
    Rgb player[PLAYER_COUNT];
    // A player standing in its own goal: a lighter shade of its own.
    Rgb player_lit[PLAYER_COUNT];
    // Text on black that says less than the rest: the intro card, the replay's hint.
    Rgb quiet_text;
    // Text on black under the entries of the menus: which pads are there, what went wrong.
    Rgb note_text;
    // What the final scores call a side when both sides have the same name.
    const char *player_colour_name[PLAYER_COUNT];
};

const Palette &palette_of(PaletteKind kind);
// From now on the colours are made from this palette; they are made again at once.
void use_palette(PaletteKind kind);
PaletteKind palette_in_use();
const Palette &current_palette();

// The palette's other colours in the display's pixel format, made with the five of
// shell/game.h by make_colours.
extern int col_player_lit[PLAYER_COUNT];
extern int col_quiet_text;
extern int col_note_text;
