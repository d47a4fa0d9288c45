// The configuration file's text as Allegro's configuration routines read it, and what reading
// its sections takes: names in any case, values checked against lengths and ranges, and
// messages that quote what the file says.
#pragma once

#include <string>
#include <vector>

// No name or value the game knows is longer than this.
constexpr size_t MAX_NAME_LENGTH = 32;

// Allegro's configuration routines work on one current file, and Allegro keeps its own settings
// (allegro.cfg, ~/.allegrorc) there: the game's is read on a level of its own and taken off again,
// so neither sees the other. They also work before allegro_init, as long as the text is handed
// over rather than a file name. One at a time; the lookups read the text set last.
class ConfigText {
  public:
    explicit ConfigText(const std::string &text);
    ~ConfigText();
    ConfigText(const ConfigText &) = delete;
    ConfigText &operator=(const ConfigText &) = delete;

    // Section names come with their brackets.
    static std::vector<std::string> sections();
    // nullptr lists the entries before the first section.
    static std::vector<std::string> entries(const char *section);
    // "" for an entry written with no value.
    static std::string value(const char *section, const std::string &entry);
};

// One line of the file: the section without brackets, the entry, the value as written.
struct ConfigChange {
    std::string section;
    std::string entry;
    std::string value;
};

bool same_text(const std::string &a, const char *b);
// A name or value as a message shows it: quoted, and cut short when it runs on.
std::string quoted(const std::string &s);
// A whole number from low to high written as plain digits; -1 if it is not one.
int small_number(const std::string &s, int low, int high);
