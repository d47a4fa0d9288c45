// Which keys and which pad play each player: the defaults, and the players' sections of the
// configuration file that change them (shell/config_file.h reads and writes the file).
#pragma once

#include "shell/config_text.h"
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

// What a player's section sets, by entry: the six keys (by PlayerAction), the pad, and its
// three buttons.
enum BindingField {
    FIELD_PAD = ACTION_COUNT,
    FIELD_PAD_BLAST,
    FIELD_PAD_DROP,
    FIELD_PAD_LEAVE,
    FIELD_COUNT
};

// Whether a section, brackets and all, is a player's.
bool is_player_section(const std::string &section);

// Reads the players' sections of the configuration text set last (shell/config_text.h) into b.
// An entry that cannot be used keeps its default, and so does each of two entries that would
// give one key or button two uses; each problem is one line in problems ("FILE: [section] entry:
// what is wrong; what happens instead"), `file` only naming the file.
void read_player_sections(const std::string &file, Bindings &b, std::vector<std::string> &problems);

// Field f (an action's key, or one of the FIELD_PAD values) of player p's bindings.
int &binding_field(Bindings &b, int p, int f);
int binding_field(const Bindings &b, int p, int f);

// Field f of player p's section as the file writes it.
ConfigChange binding_change(const Bindings &b, int p, int f);

// The bindings in the file's format, with a comment on what the entries take.
std::string format_bindings(const Bindings &b);
