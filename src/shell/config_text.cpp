/*
 * Pushes a fresh Allegro configuration level, lets static lookups copy out of it, and pops it on
 * destruction; the free functions below check and quote what was read.
 */
#include "shell/config_text.h"

#include <allegro.h>

#include <cstdlib>

ConfigText::ConfigText(const std::string &text) {
    push_config_state();
    // Must follow the push, or this text would replace Allegro's own settings.
    set_config_data(text.c_str(), static_cast<int>(text.size()));
}

ConfigText::~ConfigText() {
    pop_config_state();
}

std::vector<std::string> ConfigText::sections() {
    const char **names = nullptr;
    int n = list_config_sections(&names);
    std::vector<std::string> out(names, names + n);
    // Frees the list only after the names are copied into strings.
    free_config_entries(&names);
    return out;
}

std::vector<std::string> ConfigText::entries(const char *section) {
    const char **names = nullptr;
    int n = list_config_entries(section, &names);
    std::vector<std::string> out(names, names + n);
    free_config_entries(&names);
    return out;
}

std::string ConfigText::value(const char *section, const std::string &entry) {
    const char *v = get_config_string(section, entry.c_str(), nullptr);
    // A missing entry also gives "".
    return v ? v : "";
}

bool same_text(const std::string &a, const char *b) {
    return ustricmp(a.c_str(), b) == 0;
}

std::string quoted(const std::string &s) {
    if (s.size() <= MAX_NAME_LENGTH)
        return "'" + s + "'";
    return "'" + s.substr(0, MAX_NAME_LENGTH) + "...'";
}

int small_number(const std::string &s, int low, int high) {
    // Three digits at most, so atoi cannot overflow: "007" gives 7, "0100" gives -1.
    if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    int n = std::atoi(s.c_str());
    return n >= low && n <= high ? n : -1;
}
