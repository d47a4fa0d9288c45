// The instructions' pictures of how to play, drawn with the match's own pieces in the palette's
// colours, for the instructions page (screens/instructions.h) to show beside its words.
#pragma once

// Picture i (0 picking up, 1 letting go, 2 a goal counting, 3 a blast, 4 the pause) in the box
// of 84 by 38 pixels whose top left is (x, y).
void draw_how_to_play_picture(int picture, int x, int y);
