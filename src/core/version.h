// The game's version, which replays record and the two machines of an online match compare.
#pragma once

// As in "1.1.0".
const char *game_version();
