// Lines of text made to fit across the field in the built-in font.
#pragma once

#include "shell/game.h"

#include <string>
#include <vector>

// Glyphs of the built-in 8-pixel font across the field.
constexpr size_t LINE_CHARS = FIELD_W / 8;

// Cuts the longest of parts, a character at a time, until their lengths add up to room at most,
// so that short names stay whole and long ones keep as much as the space allows; spaces left at
// the end of a cut part go too.
void shorten_to_fit(std::vector<std::string> &parts, size_t room);

// A path in room characters at most: each of its folders' names, and the file's, cut as
// shorten_to_fit cuts, so that the short ones stay whole and the place still reads.
std::string fitted_path(const std::string &path, size_t room);
