// The match on the screen: dealt and played here, or a replay watched, drawn with its scoreboard.
#pragma once

#include "match/match.h"
#include "match/replay.h"
#include "shell/screen.h"

// How a match is drawn.
constexpr int BALL_RADIUS = 5;
constexpr int PLAYER_HALF_SIZE = 5;

// The match being played or watched.
extern MatchState match;

// Who plays side p of the match on the screen, for its labels: a person (Off) or the computer.
ComputerLevel side_played_by(int p);
// Who plays each side as someone else says (an online match's host); nullptr goes back to this
// machine's own players. The array must outlive the showing.
void show_sides(const ComputerLevel *sides);

constexpr int HUD_TEXT_SIZE = 30;

// The scoreboard's three lines, as the match on the screen shows them now.
struct Scoreboard {
    char time_text[HUD_TEXT_SIZE];
    char p1_text[HUD_TEXT_SIZE];
    char p2_text[HUD_TEXT_SIZE];
};
Scoreboard scoreboard(const MatchState &s);

void match_enter();
bool match_is_done();
// The match stands paused (a pause key, or the window's focus gone) until a player goes on.
bool match_paused();
void match_update();
void match_draw();
// Over a drawn match: the field dimmed, "paused" and how to go on or leave.
void draw_pause_notice();

extern const Screen match_screen;

// From the next match_enter on, the match screen shows this replay, tick by tick with its
// recorded controls, instead of dealing and playing a match; nullptr goes back to playing. The
// replay must outlive the watching.
void watch_replay(const Replay *r);
// The replay being watched, or nullptr.
const Replay *watched_replay();

// The record of the match last played on the screen (not of one watched), up to the tick it
// stood at, with its scores and hash as they stand.
const Replay &played_match_record();
// The match screen showing the replay given to watch_replay, with F for four times the speed.
extern const Screen replay_screen;
