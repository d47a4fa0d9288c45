#include "shell/palette.h"

#include "shell/game.h"

int col_red;
int col_black;
int col_white;
int col_blue;
int col_green;
int col_player_lit[PLAYER_COUNT];
int col_quiet_text;
int col_note_text;

namespace {

const Palette USUAL = {
    {255, 0, 0},
    {{0, 255, 0}, {0, 0, 255}},
    {{100, 255, 100}, {100, 100, 255}},
    {GREY_DIM, GREY_DIM, GREY_DIM},
    {160, 160, 160},
    {"green", "blue"},
};

// White balls, a darker green and a purple: under protanopia, deuteranopia and tritanopia as
// Machado, Oliveira and Fernandes (2009) simulate them at full severity, every two of ball, player
// 1, player 2 and the black field stay at least 39 apart in CIEDE2000, where the usual colours
// come as close as 19 (the ball and player 1, to a deuteranope), and every text colour stands
// out from black by a WCAG contrast of 5:1 or more, where the usual blue gives 2.4:1. The
// lighter shades stay 30 from the white balls.
const Palette COLOUR_BLIND_SAFE = {
    {255, 255, 255}, {{0, 153, 0}, {204, 0, 255}}, {{64, 204, 64}, {224, 96, 255}}, {140, 140, 140},
    {160, 160, 160}, {"green", "purple"},
};

PaletteKind in_use = PaletteKind::Usual;

int colour_of(const Rgb &c) {
    return makecol(c.r, c.g, c.b);
}

} // namespace

const Palette &palette_of(PaletteKind kind) {
    return kind == PaletteKind::ColourBlindSafe ? COLOUR_BLIND_SAFE : USUAL;
}

void use_palette(PaletteKind kind) {
    in_use = kind;
    make_colours();
}

PaletteKind palette_in_use() {
    return in_use;
}

const Palette &current_palette() {
    return palette_of(in_use);
}

void make_colours() {
    const Palette &p = current_palette();
    col_red = colour_of(p.ball);
    col_black = makecol(0, 0, 0);
    col_white = makecol(255, 255, 255);
    col_green = colour_of(p.player[0]);
    col_blue = colour_of(p.player[1]);
    for (int i = 0; i < PLAYER_COUNT; ++i)
        col_player_lit[i] = colour_of(p.player_lit[i]);
    col_quiet_text = colour_of(p.quiet_text);
    col_note_text = colour_of(p.note_text);
}
