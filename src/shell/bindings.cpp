/*
 * Turns the players' sections of the configuration text into key codes and pad numbers, and turns
 * bindings back into that text. One table of entry names and one accessor, binding_field, serve
 * both directions, so a field is addressed as player p and field f throughout. Reading has two
 * passes: the entries of both players are taken or refused first, then clashes are settled by
 * putting fields back on their defaults until none is left. Messages gather in the caller's list,
 * and a bad entry does not stop the reading. The caller hands in bindings that already hold the
 * defaults, because a field the file leaves out is not touched.
 */
#include "shell/bindings.h"

#include "shell/xdg.h"

#include <allegro.h>

namespace {

// Allegro's names of its scancodes, KEY_ left off, by scancode. Allegro's own scancode_to_name
// needs the keyboard driver, names a dozen keys only "KEY60" and the like, and under X gives the
// layout's names for them; the file must mean the same before the display is open and on any
// layout.
const char *const KEY_NAMES[KEY_MAX] = {
    nullptr,     "A",          "B",          "C",          "D",         "E",          "F",
    "G",         "H",          "I",          "J",          "K",         "L",          "M",
    "N",         "O",          "P",          "Q",          "R",         "S",          "T",
    "U",         "V",          "W",          "X",          "Y",         "Z",          "0",
    "1",         "2",          "3",          "4",          "5",         "6",          "7",
    "8",         "9",          "0_PAD",      "1_PAD",      "2_PAD",     "3_PAD",      "4_PAD",
    "5_PAD",     "6_PAD",      "7_PAD",      "8_PAD",      "9_PAD",     "F1",         "F2",
    "F3",        "F4",         "F5",         "F6",         "F7",        "F8",         "F9",
    "F10",       "F11",        "F12",        "ESC",        "TILDE",     "MINUS",      "EQUALS",
    "BACKSPACE", "TAB",        "OPENBRACE",  "CLOSEBRACE", "ENTER",     "COLON",      "QUOTE",
    "BACKSLASH", "BACKSLASH2", "COMMA",      "STOP",       "SLASH",     "SPACE",      "INSERT",
    "DEL",       "HOME",       "END",        "PGUP",       "PGDN",      "LEFT",       "RIGHT",
    "UP",        "DOWN",       "SLASH_PAD",  "ASTERISK",   "MINUS_PAD", "PLUS_PAD",   "DEL_PAD",
    "ENTER_PAD", "PRTSCR",     "PAUSE",      "ABNT_C1",    "YEN",       "KANA",       "CONVERT",
    "NOCONVERT", "AT",         "CIRCUMFLEX", "COLON2",     "KANJI",     "EQUALS_PAD", "BACKQUOTE",
    "SEMICOLON", "COMMAND",    "UNKNOWN1",   "UNKNOWN2",   "UNKNOWN3",  "UNKNOWN4",   "UNKNOWN5",
    "UNKNOWN6",  "UNKNOWN7",   "UNKNOWN8",   "LSHIFT",     "RSHIFT",    "LCONTROL",   "RCONTROL",
    "ALT",       "ALTGR",      "LWIN",       "RWIN",       "MENU",      "SCRLOCK",    "NUMLOCK",
    "CAPSLOCK",
};

// Indexed by PlayerAction, so the order here must follow that enum.
const char *const ACTION_ENTRIES[ACTION_COUNT] = {"up", "down", "left", "right", "blast", "drop"};
const char ENTRY_PAD[] = "pad";
const char VALUE_NO_PAD[] = "none";
const char VALUE_START[] = "start";

// In the order of BindingField from FIELD_PAD_BLAST on; field_entry subtracts FIRST_BUTTON to
// index it.
const char *const BUTTON_ENTRIES[] = {"pad_blast", "pad_drop", "pad_leave"};
constexpr int FIRST_BUTTON = FIELD_PAD_BLAST;

// Fields 0 to 5 are the actions, 6 is the pad and 7 to 9 the buttons: f = 8 gives
// BUTTON_ENTRIES[1], "pad_drop".
const char *field_entry(int f) {
    if (f < ACTION_COUNT)
        return ACTION_ENTRIES[f];
    return f == FIELD_PAD ? ENTRY_PAD : BUTTON_ENTRIES[f - FIRST_BUTTON];
}

// Pointers to the member arrays in BindingField order from FIELD_PAD on, so that binding_field can
// pick one by number: f = 8 takes index 2, pad_drop. A new pad field needs its place here, in the
// enum and in the entry names alike.
int (Bindings::*const PAD_FIELDS[])[PLAYER_COUNT] = {&Bindings::pad, &Bindings::pad_blast,
                                                     &Bindings::pad_drop, &Bindings::pad_leave};


// A value as the file writes it.
std::string field_value(const Bindings &b, int p, int f) {
    // For an action the scancode must be one that key_name knows, since a std::string cannot be
    // made from nullptr.
    const int v = binding_field(b, p, f);
    if (f < ACTION_COUNT)
        return key_name(v);
    if (f == FIELD_PAD)
        return v == NO_PAD ? VALUE_NO_PAD : std::to_string(v + 1);
    // NO_PAD and PAD_START_BUTTONS are both -1, so the field, not the number, decides between
    // "none" and "start".
    return v == PAD_START_BUTTONS ? VALUE_START : std::to_string(v + 1);
}

// For messages, with a space; section_name gives the file's spelling without one. Both count from
// 1, so p = 0 is "player 1" and "player1".
std::string player_name(int p) {
    return "player " + std::to_string(p + 1);
}

std::string section_name(int p) {
    return "player" + std::to_string(p + 1);
}

// The players' sections read into the bindings, entry by entry. An entry that cannot be used
// keeps its default and costs nothing else; so does each of two entries that would do one thing
// twice, since either could be the mistake.
class SectionsReader {
  public:
    // The file name, bindings and problem list are kept as references and must outlive the reader.
    SectionsReader(const std::string &file, Bindings &b, std::vector<std::string> &problems)
        : file_(file), b_(b), problems_(problems) {}

    // Settling waits for both sections, so the order of entries in the file does not decide what
    // clashes. With pad_blast = 2, pad_drop = 3 and pad_leave = 3, the last two go back to 2 and
    // start; now pad_blast and pad_drop are both 2, and a second round puts pad_blast back to 1.
    // The loop ends because a round clears at least one from_file_ mark and none is set again
    // here.
    void read() {
        for (int p = 0; p < PLAYER_COUNT; ++p)
            for (const std::string &entry : ConfigText::entries(section_name(p).c_str()))
                read_entry(p, entry);
        // Putting an entry back on its default can make a clash of its own with an entry
        // read earlier: look again until none is left.
        while (settle_one_clash()) {
        }
    }

  private:
    void complain(int p, const std::string &entry, const std::string &what,
                  const std::string &after) {
        problems_.push_back(file_ + ": [" + section_name(p) + "] " + entry + ": " + what + "; " +
                            after);
    }

    // The field keeps its default, and the problem says so.
    void refuse(int p, int f, const std::string &what) {
        // Writes nothing to the bindings: the default named in the message is the value the field
        // came in with.
        complain(p, field_entry(f), what,
                 player_name(p) + "'s " + field_entry(f) + " stays " +
                     field_value(defaults_, p, f));
    }

    // The mark matters later: settle_one_clash uses it to tell which side of a clash the file
    // wrote.
    void take(int p, int f, int value) {
        binding_field(b_, p, f) = value;
        from_file_[p][f] = true;
    }

    void read_entry(int p, const std::string &entry) {
        if (entry.size() > MAX_NAME_LENGTH) {
            complain(p, quoted(entry),
                     "entry name longer than " + std::to_string(MAX_NAME_LENGTH) + " characters",
                     "it is ignored");
            return;
        }
        // The loop runs on after a match, which is harmless as the field names all differ; -1
        // remains for a name that is no field.
        int f = -1;
        for (int i = 0; i < FIELD_COUNT; ++i)
            if (same_text(entry, field_entry(i)))
                f = i;
        if (f < 0) {
            complain(p, entry,
                     "unknown entry (up, down, left, right, blast, drop, pad, pad_blast, "
                     "pad_drop, pad_leave)",
                     "it is ignored");
            return;
        }
        std::string value = ConfigText::value(section_name(p).c_str(), entry);
        if (value.empty())
            refuse(p, f, "no value");
        else if (value.size() > MAX_NAME_LENGTH)
            refuse(p, f, "value longer than " + std::to_string(MAX_NAME_LENGTH) + " characters");
        else if (f < ACTION_COUNT)
            read_key(p, f, value);
        else if (f == FIELD_PAD)
            read_pad(p, value);
        else
            read_button(p, f, value);
    }

    void read_key(int p, int action, const std::string &value) {
        // key_from_name gives 0 for an unknown name, a number that stands for no key.
        int scancode = key_from_name(value);
        if (scancode == 0)
            refuse(p, action, "unknown key " + quoted(value));
        else if (scancode == KEY_ESC)
            refuse(p, action, "ESC cannot be bound: it leaves the match");
        else if (scancode == KEY_F11)
            refuse(p, action, "F11 cannot be bound: it switches between full screen and a window");
        else
            take(p, action, scancode);
    }

    void read_pad(int p, const std::string &value) {
        if (same_text(value, VALUE_NO_PAD)) {
            take(p, FIELD_PAD, NO_PAD);
            return;
        }
        // The file's 1 to MAX_JOYSTICKS become 0 upwards, so "2" is stored as 1. Both players may
        // name the same pad: the clash search passes over this field.
        int n = small_number(value, 1, MAX_JOYSTICKS);
        if (n < 0)
            refuse(p, FIELD_PAD,
                   quoted(value) + " is not a pad (1 to " + std::to_string(MAX_JOYSTICKS) +
                       ", or none)");
        else
            take(p, FIELD_PAD, n - 1);
    }

    void read_button(int p, int f, const std::string &value) {
        // The word is taken for pad_leave alone; for the other two buttons it goes on to the
        // number check, and the message then leaves "or start" out.
        const bool start_allowed = f == FIELD_PAD_LEAVE;
        if (start_allowed && same_text(value, VALUE_START)) {
            take(p, f, PAD_START_BUTTONS);
            return;
        }
        int n = small_number(value, 1, MAX_JOYSTICK_BUTTONS);
        if (n < 0)
            refuse(p, f,
                   quoted(value) + " is not a button (1 to " +
                       std::to_string(MAX_JOYSTICK_BUTTONS) +
                       (start_allowed ? ", or start)" : ")"));
        else
            take(p, f, n - 1);
    }

    // Puts these fields back on their defaults, and says so of entry f of player p's section.
    void settle(int p, int f, const std::string &what,
                const std::vector<std::pair<int, int>> &fields) {
        // The player is named once, before the first field. If pad_blast and pad_drop both say 3,
        // the ending reads "player 1's pad_blast and pad_drop stay 1 and 2".
        std::string names, values;
        for (const auto &[fp, ff] : fields) {
            binding_field(b_, fp, ff) = binding_field(defaults_, fp, ff);
            // Without this a restored default would still count as the file's and could be blamed
            // in a later round.
            from_file_[fp][ff] = false;
            names += (names.empty() ? player_name(fp) + "'s " : " and ") + field_entry(ff);
            values += (values.empty() ? "" : " and ") + field_value(defaults_, fp, ff);
        }
        complain(p, field_entry(f), what,
                 names + (fields.size() > 1 ? " stay " : " stays ") + values);
    }

    // The first clash found, the later entry of the two named: one key or button for two things.
    bool settle_one_clash() {
        for (int p = 0; p < PLAYER_COUNT; ++p) {
            // A pad number is neither key nor button, so FIELD_PAD is skipped. Keys are compared
            // with keys and buttons with buttons, since scancode 1 and button 1 have nothing to do
            // with each other.
            for (int f = 1; f < FIELD_COUNT; ++f) {
                if (f == FIELD_PAD)
                    continue;
                const bool key = f < ACTION_COUNT;
                for (int other = key ? 0 : FIRST_BUTTON; other < f; ++other) {
                    if (binding_field(b_, p, f) != binding_field(b_, p, other))
                        continue;
                    // Named by the entry the file wrote, the later of two; the defaults never
                    // clash among themselves, so one at least is the file's.
                    const int blamed = from_file_[p][f] ? f : other;
                    // If the file sets only pad_blast = 2, it meets the default pad_drop. The mark
                    // is on pad_blast, so that is the one blamed and put back: "pad_blast: button
                    // 2 is also pad_drop; player 1's pad_blast stays 1".
                    const int kept = blamed == f ? other : f;
                    std::vector<std::pair<int, int>> fields;
                    for (int which : {other, f})
                        if (from_file_[p][which])
                            fields.push_back({p, which});
                    settle(p, blamed,
                           (key ? "" : "button ") + field_value(b_, p, f) + " is also " +
                               field_entry(kept),
                           fields);
                    // One clash a call: the fields have just changed, so the search must start
                    // again from the top.
                    return true;
                }
            }
        }
        // A key both players hold would move them both: the entry that took the other's key gives
        // way, player 2's when both sections wrote it.
        for (int a = 0; a < ACTION_COUNT; ++a)
            for (int o = 0; o < ACTION_COUNT; ++o) {
                // Reached only when neither player has a clash within their own section. Any two
                // actions count, such as player 1's blast on player 2's up.
                if (b_.key[0][a] != b_.key[1][o])
                    continue;
                const int blamed = from_file_[1][o] ? 1 : 0;
                const int action = blamed == 1 ? o : a;
                const int other_action = blamed == 1 ? a : o;
                // Built before settle runs, while the bindings still hold the disputed key.
                const std::string what = field_value(b_, blamed, action) + " is also " +
                                         player_name(1 - blamed) + "'s " +
                                         ACTION_ENTRIES[other_action];
                // Only the blamed player's field goes back; the other keeps the key, unlike a
                // clash within one section, where both written entries give way.
                settle(blamed, action, what, {{blamed, action}});
                return true;
            }
        return false;
    }

    const std::string &file_;
    Bindings &b_;
    std::vector<std::string> &problems_;
    // A copy of its own, as b_ changes while the file is read.
    const Bindings defaults_ = default_bindings();
    bool from_file_[PLAYER_COUNT][FIELD_COUNT] = {};
};

} // namespace

// Compares field by field, so a member added to Bindings has to be added here too or a change in
// it goes unseen.
bool operator==(const Bindings &a, const Bindings &b) {
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        for (int act = 0; act < ACTION_COUNT; ++act)
            if (a.key[p][act] != b.key[p][act])
                return false;
        if (a.pad[p] != b.pad[p] || a.pad_blast[p] != b.pad_blast[p] ||
            a.pad_drop[p] != b.pad_drop[p] || a.pad_leave[p] != b.pad_leave[p])
            return false;
    }
    return true;
}

// Bindings has no initialisers, so all of its members must be set here. Buttons 0 and 1 are
// written to the file as 1 and 2.
Bindings default_bindings() {
    Bindings b;
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        b.key[p][ACTION_UP] = KEY_MOVE_UP[p];
        b.key[p][ACTION_DOWN] = KEY_MOVE_DOWN[p];
        b.key[p][ACTION_LEFT] = KEY_MOVE_LEFT[p];
        b.key[p][ACTION_RIGHT] = KEY_MOVE_RIGHT[p];
        b.key[p][ACTION_BLAST] = KEY_BLAST[p];
        b.key[p][ACTION_DROP] = KEY_DROP[p];
        b.pad[p] = p;
        b.pad_blast[p] = 0;
        b.pad_drop[p] = 1;
        b.pad_leave[p] = PAD_START_BUTTONS;
    }
    return b;
}

const char *key_name(int scancode) {
    return scancode > 0 && scancode < KEY_MAX ? KEY_NAMES[scancode] : nullptr;
}

// The prefix is dropped only if something follows it: "key_m" is looked up as "m" and gives 13,
// while "KEY_" alone stays whole and matches nothing. The search starts at 1 because the table's
// first place holds nullptr.
int key_from_name(const std::string &name) {
    std::string bare = name;
    if (bare.size() > 4 && ustrnicmp(bare.c_str(), "KEY_", 4) == 0)
        bare = bare.substr(4);
    for (int s = 1; s < KEY_MAX; ++s)
        if (same_text(bare, KEY_NAMES[s]))
            return s;
    return 0;
}

std::string default_config_path() {
    // An empty folder must give an empty path, not "/pellmarsh.cfg" at the root; load_config takes
    // "" to mean there is no file to read.
    const std::string folder = xdg_game_folder("XDG_CONFIG_HOME", ".config");
    return folder.empty() ? "" : folder + "/pellmarsh.cfg";
}

bool is_player_section(const std::string &section) {
    for (int p = 0; p < PLAYER_COUNT; ++p)
        if (same_text(section, ("[" + section_name(p) + "]").c_str()))
            return true;
    return false;
}

void read_player_sections(const std::string &file, Bindings &b,
                          std::vector<std::string> &problems) {
    SectionsReader(file, b, problems).read();
}

// Returns a reference so that take and settle can write through it. Neither p nor f is checked:
// both must be in range.
int &binding_field(Bindings &b, int p, int f) {
    return f < ACTION_COUNT ? b.key[p][f] : (b.*PAD_FIELDS[f - ACTION_COUNT])[p];
}

int binding_field(const Bindings &b, int p, int f) {
    // The cast only reaches the overload above; the number is copied out and the bindings are not
    // written to.
    return binding_field(const_cast<Bindings &>(b), p, f);
}

ConfigChange binding_change(const Bindings &b, int p, int f) {
    return {section_name(p), field_entry(f), field_value(b, p, f)};
}

// format_config puts this text first, so the notes head the whole file. Lines are built through
// binding_change, which keeps a whole file and a single changed entry in the same spelling.
std::string format_bindings(const Bindings &b) {
    std::string out =
        "# Pellmarsh's settings, read at start-up from $XDG_CONFIG_HOME/pellmarsh/pellmarsh.cfg\n"
        "# (~/.config/pellmarsh/pellmarsh.cfg) or from the file named by --config; the menus\n"
        "# write what they change into it and leave the rest as it is.\n"
        "# Keys by Allegro's names: A to Z, 0 to 9, UP, DOWN, LEFT, RIGHT, SPACE, ENTER, TAB,\n"
        "# LSHIFT, RSHIFT, LCONTROL, RCONTROL, ALT, ALTGR, 0_PAD to 9_PAD, ENTER_PAD, COMMA, "
        "STOP,\n"
        "# SLASH, COLON, QUOTE, MINUS, EQUALS, OPENBRACE, CLOSEBRACE, BACKSLASH, TILDE, ...\n"
        "# Pads and buttons count from 1 (jstest counts from 0); pad = none plays without one.\n"
        "# pad_leave = start is the pad's Start or Back/Select button. Comments take a line of\n"
        "# their own.\n";
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        out += "\n[" + section_name(p) + "]\n";
        for (int f = 0; f < FIELD_COUNT; ++f) {
            const ConfigChange c = binding_change(b, p, f);
            out += c.entry + " = " + c.value + "\n";
        }
    }
    return out;
}
