// The match on the screen, whatever drives it: dealt and played here, a replay watched, or an
// online match; drawn with its scoreboard.
#pragma once

#include "match/blast_rings.h"
#include "match/match.h"
#include "match/match_driver.h"
#include "match/replay.h"
#include "shell/screen.h"

#include <string>

// How a match is drawn.
constexpr int BALL_RADIUS = 5;
constexpr int PLAYER_HALF_SIZE = 5;

// The match being played or watched.
extern MatchState match;

// From the next match_enter on, the match screen shows the match this driver gives; nullptr goes
// back to a match dealt and played here. The driver must outlive the showing.
void drive_match(MatchDriver *driver);

// Who plays side p of the match on the screen, for its labels: a person (Off) or the computer.
ComputerLevel side_played_by(int p);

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
// The sounds of what a tick did, as the match screen plays them: the time-up's boom.
void play_tick_sounds(const TickEvents &events);
void match_draw();
// The field and its scoreboard, as the match screen draws a match standing at s with the rings
// of its last blasts: the whole of its frame but the lines beside the field and the pause notice.
void draw_field(const MatchState &s, const BlastRings &rings);
// The rings of the blasts of the match on the screen.
const BlastRings &match_blast_rings();
// What the driver shows beside the field: whether the field is there yet, and a line in the
// middle and one at the foot ("" for none).
bool match_shows_field();
std::string match_centre_line();
std::string match_foot_line();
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
// However the match on the screen ended, what its driver says is to be kept of it: the replay of
// a match played here or online, the record of an online match the machines disagree on.
void keep_shown_match();
// The match screen showing the replay given to watch_replay, with F for four times the speed.
extern const Screen replay_screen;
