// Which keys and which pad play each player: the defaults, and the configuration file that changes
// them. The game only reads that file; --print-config writes the bindings in its format.
#pragma once

#include "shell/keys.h"

#include <string>
#include <vector>

// The six controls of a player, in the order of its section in the file.
enum PlayerAction {
    ACTION_UP,
    ACTION_DOWN,
    ACTION_LEFT,
    ACTION_RIGHT,
    ACTION_BLAST,
    ACTION_DROP,
    ACTION_COUNT
};

// A player with no pad.
constexpr int NO_PAD = -1;
// The pad's own Start or Back/Select button leaves the match, wherever its layout puts them.
constexpr int PAD_START_BUTTONS = -1;

// Pads and buttons are counted from 0 here and from 1 in the file.
struct Bindings {
    int key[PLAYER_COUNT][ACTION_COUNT];
    int pad[PLAYER_COUNT];
    int pad_blast[PLAYER_COUNT];
    int pad_drop[PLAYER_COUNT];
    int pad_leave[PLAYER_COUNT];
};

bool operator==(const Bindings &a, const Bindings &b);

// The keys of old, the first pad for player 1 and the second for player 2, the pad's first button
// to blast, its second to let go, and its Start to leave.
Bindings default_bindings();

// The key's name in the file: Allegro's constant without KEY_ (M, SPACE, UP, 0_PAD, LCONTROL);
// nullptr for a scancode that names no key.
const char *key_name(int scancode);
// The scancode of a name as key_name gives it, in any case and with or without KEY_; 0 if none.
int key_from_name(const std::string &name);

// The file the game reads when no --config names one: $XDG_CONFIG_HOME/pellmarsh/pellmarsh.cfg,
// with ~/.config when XDG_CONFIG_HOME is unset; "" when there is no home to look in.
std::string default_config_path();

// The bindings that the text of a configuration file gives. Each problem becomes one line in
// problems ("FILE: what is wrong; what happens instead"), and a player whose section has one keeps
// the defaults. `file` only names the file in those lines.
Bindings parse_bindings(const std::string &file, std::string text,
                        std::vector<std::string> &problems);

// Reads and parses the file. A missing file is no problem unless it was named on the command line;
// a file that cannot be read leaves both players on the defaults.
Bindings read_bindings_file(const std::string &path, bool named,
                            std::vector<std::string> &problems);

// The bindings in the file's format, with a comment on what the entries take; parse_bindings
// gives the same bindings back.
std::string format_bindings(const Bindings &b);

// The bindings from the file named on the command line, or else the user's own; every problem is
// printed on standard error, one line each.
Bindings load_bindings(const std::string &named_file);
