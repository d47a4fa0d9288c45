// After a match that ran its time: both scores and the verdict, until Escape or Space.
#pragma once

#include "shell/screen.h"

extern const Screen final_scores_screen;

// The sound the final scores open with.
void play_final_scores_sound();
