// The match's pieces as the field shows them, drawn anywhere: the match draws its field with
// them and the instructions their pictures of how to play.
#pragma once

// A ball: a filled disc, or an outlined ring while a player carries it.
void draw_ball(int x, int y, bool carried, int colour);
// A player: an outlined square reaching 6 pixels to each side of its position, each corner
// summed in floating point and truncated once.
void draw_player_square(float x, float y, int colour);
// A blast's ring of that radius round its centre.
void draw_blast_ring(float x, float y, int radius, int colour);
