#include "shell/bindings.h"

#include "shell/xdg.h"

#include <allegro.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

const char *const ACTION_ENTRIES[ACTION_COUNT] = {"up", "down", "left", "right", "blast", "drop"};
const char ENTRY_PAD[] = "pad";
// The pad's buttons, by their entries.
enum { BUTTON_BLAST, BUTTON_DROP, BUTTON_LEAVE, BUTTON_ENTRY_COUNT };
const char *const BUTTON_ENTRIES[BUTTON_ENTRY_COUNT] = {"pad_blast", "pad_drop", "pad_leave"};
const char VALUE_NO_PAD[] = "none";
const char VALUE_START[] = "start";

// The file is someone's hand-written text of a few dozen lines: anything much bigger is not one,
// and Allegro's routines take time that grows with the square of the entries in a section. No name
// or value the game knows is longer than this.
constexpr size_t MAX_FILE_BYTES = 64 * 1024;
constexpr long MAX_FILE_LINES = 500;
constexpr size_t MAX_NAME_LENGTH = 32;
// A damaged file would otherwise bury the terminal in complaints.
constexpr size_t MAX_PROBLEM_LINES = 10;

bool same_text(const std::string &a, const char *b) {
    return ustricmp(a.c_str(), b) == 0;
}

// Any byte that is not printable ASCII, a tab or a line end becomes '?': the parser then only
// ever meets plain text, and a message quoting the file cannot upset a terminal.
void make_plain(std::string &text) {
    for (char &c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 || u > 0x7e) && c != '\t' && c != '\n' && c != '\r')
            c = '?';
    }
}

// Lines as Allegro's parser splits them: at a line feed, a carriage return, or both together.
long line_count(const std::string &text) {
    long lines = std::count(text.begin(), text.end(), '\n');
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            ++lines;
    return lines;
}

// A name or value as a message shows it: quoted, and cut short when it runs on.
std::string quoted(const std::string &s) {
    if (s.size() <= MAX_NAME_LENGTH)
        return "'" + s + "'";
    return "'" + s.substr(0, MAX_NAME_LENGTH) + "...'";
}

std::string player_name(int p) {
    return "player " + std::to_string(p + 1);
}

std::string section_name(int p) {
    return "player" + std::to_string(p + 1);
}

// A whole number from low to high written as plain digits; -1 if it is not one.
int small_number(const std::string &s, int low, int high) {
    if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    int n = std::atoi(s.c_str());
    return n >= low && n <= high ? n : -1;
}

// Allegro's configuration routines work on one current file, and Allegro keeps its own settings
// (allegro.cfg, ~/.allegrorc) there: ours is read on a level of its own and taken off again, so
// neither sees the other. They also work before allegro_init, as long as the text is handed over
// rather than a file name.
class ConfigText {
  public:
    explicit ConfigText(const std::string &text) {
        push_config_state();
        set_config_data(text.c_str(), static_cast<int>(text.size()));
    }
    ~ConfigText() { pop_config_state(); }
    ConfigText(const ConfigText &) = delete;
    ConfigText &operator=(const ConfigText &) = delete;

    // Section names come with their brackets.
    static std::vector<std::string> sections() {
        const char **names = nullptr;
        int n = list_config_sections(&names);
        std::vector<std::string> out(names, names + n);
        free_config_entries(&names);
        return out;
    }
    // nullptr lists the entries before the first section.
    static std::vector<std::string> entries(const char *section) {
        const char **names = nullptr;
        int n = list_config_entries(section, &names);
        std::vector<std::string> out(names, names + n);
        free_config_entries(&names);
        return out;
    }
    // "" for an entry written with no value.
    static std::string value(const char *section, const std::string &entry) {
        const char *v = get_config_string(section, entry.c_str(), nullptr);
        return v ? v : "";
    }
};

// One player's section read into the bindings, entry by entry; a problem leaves the player on
// the defaults.
class SectionReader {
  public:
    SectionReader(const std::string &file, int p, Bindings &b, std::vector<std::string> &problems)
        : file_(file), p_(p), b_(b), problems_(problems), section_(section_name(p)) {}

    void read() {
        Bindings defaults = b_;
        for (const std::string &entry : ConfigText::entries(section_.c_str()))
            read_entry(entry);
        check_keys_differ();
        check_buttons_differ();
        if (failed_)
            copy_player(defaults, b_, p_);
    }

    // True for a key that the file gave and that stands.
    bool key_from_file(int action) const { return key_set_[action] && !failed_; }

    static void copy_player(const Bindings &from, Bindings &to, int p) {
        for (int a = 0; a < ACTION_COUNT; ++a)
            to.key[p][a] = from.key[p][a];
        to.pad[p] = from.pad[p];
        to.pad_blast[p] = from.pad_blast[p];
        to.pad_drop[p] = from.pad_drop[p];
        to.pad_leave[p] = from.pad_leave[p];
    }

  private:
    void fail(const std::string &entry, const std::string &what) {
        problems_.push_back(file_ + ": [" + section_ + "] " + entry + ": " + what + "; " +
                            player_name(p_) + " keeps the default controls");
        failed_ = true;
    }

    void read_entry(const std::string &entry) {
        if (entry.size() > MAX_NAME_LENGTH) {
            fail(quoted(entry),
                 "entry name longer than " + std::to_string(MAX_NAME_LENGTH) + " characters");
            return;
        }
        int action = -1;
        for (int a = 0; a < ACTION_COUNT; ++a)
            if (same_text(entry, ACTION_ENTRIES[a]))
                action = a;
        int button = -1;
        for (int w = 0; w < BUTTON_ENTRY_COUNT; ++w)
            if (same_text(entry, BUTTON_ENTRIES[w]))
                button = w;
        if (action < 0 && button < 0 && !same_text(entry, ENTRY_PAD)) {
            fail(entry, "unknown entry (up, down, left, right, blast, drop, pad, pad_blast, "
                        "pad_drop, pad_leave)");
            return;
        }
        std::string value = ConfigText::value(section_.c_str(), entry);
        if (value.empty()) {
            fail(entry, "no value");
        } else if (value.size() > MAX_NAME_LENGTH) {
            fail(entry, "value longer than " + std::to_string(MAX_NAME_LENGTH) + " characters");
        } else if (action >= 0) {
            read_key(entry, action, value);
        } else if (button >= 0) {
            read_button(entry, value, button, button == BUTTON_LEAVE);
        } else {
            read_pad(entry, value);
        }
    }

    void read_key(const std::string &entry, int action, const std::string &value) {
        int scancode = key_from_name(value);
        if (scancode == 0) {
            fail(entry, "unknown key " + quoted(value));
        } else if (scancode == KEY_ESC) {
            fail(entry, "ESC cannot be bound: it leaves the match");
        } else if (scancode == KEY_F11) {
            fail(entry, "F11 cannot be bound: it switches between full screen and a window");
        } else {
            b_.key[p_][action] = scancode;
            key_set_[action] = true;
        }
    }

    void read_pad(const std::string &entry, const std::string &value) {
        if (same_text(value, VALUE_NO_PAD)) {
            b_.pad[p_] = NO_PAD;
            return;
        }
        int n = small_number(value, 1, MAX_JOYSTICKS);
        if (n < 0)
            fail(entry, quoted(value) + " is not a pad (1 to " + std::to_string(MAX_JOYSTICKS) +
                            ", or none)");
        else
            b_.pad[p_] = n - 1;
    }

    void read_button(const std::string &entry, const std::string &value, int which,
                     bool start_allowed) {
        int chosen = PAD_START_BUTTONS;
        if (!start_allowed || !same_text(value, VALUE_START)) {
            int n = small_number(value, 1, MAX_JOYSTICK_BUTTONS);
            if (n < 0) {
                fail(entry, quoted(value) + " is not a button (1 to " +
                                std::to_string(MAX_JOYSTICK_BUTTONS) +
                                (start_allowed ? ", or start)" : ")"));
                return;
            }
            chosen = n - 1;
        }
        *button(which) = chosen;
        button_set_[which] = true;
    }

    int *button(int which) {
        int *buttons[BUTTON_ENTRY_COUNT] = {&b_.pad_blast[p_], &b_.pad_drop[p_], &b_.pad_leave[p_]};
        return buttons[which];
    }

    // A key that did two things would do both at once; the one written in the file is the
    // mistake, the later of two written ones when both are.
    void check_keys_differ() {
        for (int a = 0; a < ACTION_COUNT; ++a) {
            for (int other = 0; other < a; ++other) {
                if (b_.key[p_][a] != b_.key[p_][other])
                    continue;
                int blamed = key_set_[a] ? a : other;
                int kept = blamed == a ? other : a;
                fail(ACTION_ENTRIES[blamed],
                     std::string(key_name(b_.key[p_][a])) + " is also " + ACTION_ENTRIES[kept]);
            }
        }
    }

    // The same rule for the pad's buttons.
    void check_buttons_differ() {
        for (int w = 0; w < BUTTON_ENTRY_COUNT; ++w) {
            for (int other = 0; other < w; ++other) {
                if (*button(w) != *button(other))
                    continue;
                int blamed = button_set_[w] ? w : other;
                int kept = blamed == w ? other : w;
                fail(BUTTON_ENTRIES[blamed], "button " + std::to_string(*button(w) + 1) +
                                                 " is also " + BUTTON_ENTRIES[kept]);
            }
        }
    }

    const std::string &file_;
    int p_;
    Bindings &b_;
    std::vector<std::string> &problems_;
    std::string section_;
    bool key_set_[ACTION_COUNT] = {};
    bool button_set_[BUTTON_ENTRY_COUNT] = {};
    bool failed_ = false;
};

// A key both players hold would move them both. The player whose file entry took it gives way
// (player 2 when both did), and if player 1's own entries then clash with player 2's defaults,
// player 1 too.
void keep_players_apart(const std::string &file, Bindings &b, bool from_file[][ACTION_COUNT],
                        std::vector<std::string> &problems) {
    const Bindings defaults = default_bindings();
    for (;;) {
        int blamed = -1, action = 0, other_action = 0;
        for (int a = 0; a < ACTION_COUNT && blamed < 0; ++a)
            for (int o = 0; o < ACTION_COUNT && blamed < 0; ++o)
                if (b.key[0][a] == b.key[1][o]) {
                    blamed = from_file[1][o] ? 1 : 0;
                    action = blamed == 1 ? o : a;
                    other_action = blamed == 1 ? a : o;
                }
        if (blamed < 0)
            return;
        problems.push_back(file + ": [" + section_name(blamed) + "] " + ACTION_ENTRIES[action] +
                           ": " + key_name(b.key[blamed][action]) + " is also " +
                           player_name(1 - blamed) + "'s " + ACTION_ENTRIES[other_action] + "; " +
                           player_name(blamed) + " keeps the default controls");
        SectionReader::copy_player(defaults, b, blamed);
        for (int a = 0; a < ACTION_COUNT; ++a)
            from_file[blamed][a] = false;
    }
}

} // namespace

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
    const std::string folder = xdg_game_folder("XDG_CONFIG_HOME", ".config");
    return folder.empty() ? "" : folder + "/pellmarsh.cfg";
}

Bindings parse_bindings(const std::string &file, std::string text,
                        std::vector<std::string> &problems) {
    make_plain(text);
    Bindings b = default_bindings();
    std::vector<std::string> found;
    bool from_file[PLAYER_COUNT][ACTION_COUNT] = {};
    {
        ConfigText config(text);
        for (const std::string &section : ConfigText::sections()) {
            bool known = false;
            for (int p = 0; p < PLAYER_COUNT; ++p)
                known = known || same_text(section, ("[" + section_name(p) + "]").c_str());
            if (!known)
                found.push_back(file + ": " + quoted(section) +
                                ": unknown section ([player1] or [player2]); it is ignored");
        }
        for (const std::string &entry : ConfigText::entries(nullptr))
            found.push_back(file + ": " + quoted(entry) +
                            ": entry outside a section ([player1] or [player2]); it is ignored");
        for (int p = 0; p < PLAYER_COUNT; ++p) {
            SectionReader reader(file, p, b, found);
            reader.read();
            for (int a = 0; a < ACTION_COUNT; ++a)
                from_file[p][a] = reader.key_from_file(a);
        }
    }
    keep_players_apart(file, b, from_file, found);
    size_t shown = found.size() > MAX_PROBLEM_LINES ? MAX_PROBLEM_LINES - 1 : found.size();
    problems.insert(problems.end(), found.begin(), found.begin() + static_cast<long>(shown));
    if (shown < found.size())
        problems.push_back(file + ": " + std::to_string(found.size() - shown) +
                           " more problems not shown");
    return b;
}

Bindings read_bindings_file(const std::string &path, bool named,
                            std::vector<std::string> &problems) {
    const std::string fallback = "; both players keep the default controls";
    // Non-blocking, so that a FIFO named by mistake cannot hold up the start.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (!named && (errno == ENOENT || errno == ENOTDIR))
            return default_bindings();
        problems.push_back(path + ": cannot read it: " + std::strerror(errno) + fallback);
        return default_bindings();
    }
    std::string text;
    std::string problem;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        problem = std::string("cannot read it: ") + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        problem = "not a regular file";
    } else {
        char chunk[4096];
        for (;;) {
            ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                problem = std::string("cannot read it: ") + std::strerror(errno);
                break;
            }
            if (n == 0)
                break;
            text.append(chunk, static_cast<size_t>(n));
            if (text.size() > MAX_FILE_BYTES) {
                problem = "larger than " + std::to_string(MAX_FILE_BYTES) + " bytes";
                break;
            }
        }
    }
    close(fd);
    if (problem.empty() && line_count(text) > MAX_FILE_LINES)
        problem = "more than " + std::to_string(MAX_FILE_LINES) + " lines";
    if (!problem.empty()) {
        problems.push_back(path + ": " + problem + fallback);
        return default_bindings();
    }
    return parse_bindings(path, text, problems);
}

std::string format_bindings(const Bindings &b) {
    std::string out =
        "# Pellmarsh controls, read at start-up from $XDG_CONFIG_HOME/pellmarsh/pellmarsh.cfg\n"
        "# (~/.config/pellmarsh/pellmarsh.cfg) or from the file named by --config.\n"
        "# Keys by Allegro's names: A to Z, 0 to 9, UP, DOWN, LEFT, RIGHT, SPACE, ENTER, TAB,\n"
        "# LSHIFT, RSHIFT, LCONTROL, RCONTROL, ALT, ALTGR, 0_PAD to 9_PAD, ENTER_PAD, COMMA, "
        "STOP,\n"
        "# SLASH, COLON, QUOTE, MINUS, EQUALS, OPENBRACE, CLOSEBRACE, BACKSLASH, TILDE, ...\n"
        "# Pads and buttons count from 1 (jstest counts from 0); pad = none plays without one.\n"
        "# pad_leave = start is the pad's Start or Back/Select button. Comments take a line of\n"
        "# their own.\n";
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        out += "\n[" + section_name(p) + "]\n";
        for (int a = 0; a < ACTION_COUNT; ++a)
            out += std::string(ACTION_ENTRIES[a]) + " = " + key_name(b.key[p][a]) + "\n";
        out += std::string(ENTRY_PAD) + " = " +
               (b.pad[p] == NO_PAD ? VALUE_NO_PAD : std::to_string(b.pad[p] + 1)) + "\n";
        out += std::string(BUTTON_ENTRIES[BUTTON_BLAST]) + " = " +
               std::to_string(b.pad_blast[p] + 1) + "\n";
        out += std::string(BUTTON_ENTRIES[BUTTON_DROP]) + " = " +
               std::to_string(b.pad_drop[p] + 1) + "\n";
        out += std::string(BUTTON_ENTRIES[BUTTON_LEAVE]) + " = " +
               (b.pad_leave[p] == PAD_START_BUTTONS ? VALUE_START
                                                    : std::to_string(b.pad_leave[p] + 1)) +
               "\n";
    }
    return out;
}

Bindings load_bindings(const std::string &named_file) {
    std::string path = named_file.empty() ? default_config_path() : named_file;
    if (path.empty())
        return default_bindings();
    std::vector<std::string> problems;
    Bindings b = read_bindings_file(path, !named_file.empty(), problems);
    for (const std::string &line : problems)
        std::fprintf(stderr, "pellmarsh: %s\n", line.c_str());
    return b;
}
