// After a match that ran its time: both scores and the verdict, until Escape or Space.
#pragma once

#include "match/match.h"
#include "shell/screen.h"

extern const Screen final_scores_screen;

// The sound the final scores open with, and what they show of a match that ended at s.
void play_final_scores_sound();
void draw_final_scores(const MatchState &s);
