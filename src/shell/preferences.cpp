/*
 * Converts preferences to and from configuration text through one table, with a row for each
 * setting. A row's get and set turn a field into an int and back, and its names, where it has
 * them, turn that int into a word. Reading looks up the row for each entry found, parses its text
 * and sets the field, or adds a line to the problems. Writing goes the other way and walks the
 * rows in order, while comparison uses the same get functions.
 */
#include "shell/preferences.h"

#include "audio/audio.h"
#include "shell/config_text.h"

namespace {

// A word's position is the int the table stores for it, so reordering a list changes what existing
// words mean.
const char *const YES_NO[] = {"no", "yes", nullptr};
const char *const PALETTES[] = {"usual", "colour-blind-safe", nullptr};
const char *const LEVELS[] = {"easy", "normal", "hard", nullptr};

// An entry's values: a whole number from low to high, or, with names, the names' indices.
struct PreferenceSpec {
    const char *section;
    const char *entry;
    const char *const *names;
    int low;
    int high;
    int (*get)(const Preferences &);
    void (*set)(Preferences &, int);
};

// Indexed by PreferenceEntry, so the rows must keep that enum's order. Rows of one section must
// also stay adjacent, or format_preferences would print its header twice.
const PreferenceSpec SPECS[PREF_COUNT] = {
    {"sound", "music", nullptr, 0, VOLUME_LEVELS,
     [](const Preferences &p) { return p.music_volume; },
     [](Preferences &p, int v) { p.music_volume = v; }},
    {"sound", "effects", nullptr, 0, VOLUME_LEVELS,
     [](const Preferences &p) { return p.effects_volume; },
     [](Preferences &p, int v) { p.effects_volume = v; }},
    {"display", "full_screen", YES_NO, 0, 1,
     [](const Preferences &p) { return static_cast<int>(p.full_screen); },
     [](Preferences &p, int v) { p.full_screen = v != 0; }},
    {"display", "scale", nullptr, SCALE_MIN, SCALE_MAX,
     [](const Preferences &p) { return p.window_scale; },
     [](Preferences &p, int v) { p.window_scale = v; }},
    {"display", "low_cpu", YES_NO, 0, 1,
     [](const Preferences &p) { return static_cast<int>(p.low_cpu); },
     [](Preferences &p, int v) { p.low_cpu = v != 0; }},
    {"colours", "palette", PALETTES, 0, 1,
     [](const Preferences &p) { return static_cast<int>(p.palette); },
     [](Preferences &p, int v) { p.palette = static_cast<PaletteKind>(v); }},
    // The names count from easy; ComputerLevel counts Off first.
    {"computer", "level", LEVELS, 0, 2,
     [](const Preferences &p) { return static_cast<int>(p.computer) - 1; },
     [](Preferences &p, int v) { p.computer = static_cast<ComputerLevel>(v + 1); }},
};

// Only sections listed here are read, so a row in a new section needs its name added here too.
const char *const SECTIONS[] = {"sound", "display", "colours", "computer"};

// With names, v indexes the list unchecked and must lie within low to high.
std::string value_text(const PreferenceSpec &spec, int v) {
    return spec.names ? spec.names[v] : std::to_string(v);
}

// "1 to 4", "yes or no", "easy, normal or hard".
std::string choices(const PreferenceSpec &spec) {
    if (!spec.names)
        return "from " + std::to_string(spec.low) + " to " + std::to_string(spec.high);
    std::string s;
    // For the level row, i = 0 adds "easy", 1 adds ", normal" and 2, being high, adds " or hard".
    for (int i = spec.low; i <= spec.high; ++i)
        s += std::string(i == spec.low ? "" : i == spec.high ? " or " : ", ") + spec.names[i];
    return s;
}

// The value's index or number; -1 for none of them.
int parse_value(const PreferenceSpec &spec, const std::string &text) {
    if (!spec.names)
        return small_number(text, spec.low, spec.high);
    for (int i = spec.low; i <= spec.high; ++i)
        if (same_text(text, spec.names[i]))
            return i;
    return -1;
}

// "music, effects": the entries of one section, for a message about another.
std::string entries_of(const char *section) {
    std::string s;
    for (const PreferenceSpec &spec : SPECS)
        if (same_text(section, spec.section))
            s += std::string(s.empty() ? "" : ", ") + spec.entry;
    return s;
}

} // namespace

Preferences default_preferences() {
    // Filled by position, so the values must follow the order of the struct's fields.
    return {VOLUME_DEFAULT,     VOLUME_DEFAULT,       true, SCALE_DEFAULT, false,
            PaletteKind::Usual, ComputerLevel::Normal};
}

// Compares only what the table covers: a field without a row would not make two preferences
// differ.
bool operator==(const Preferences &a, const Preferences &b) {
    for (const PreferenceSpec &spec : SPECS)
        if (spec.get(a) != spec.get(b))
            return false;
    return true;
}

ConfigChange preference_change(const Preferences &p, PreferenceEntry e) {
    const PreferenceSpec &spec = SPECS[e];
    return {spec.section, spec.entry, value_text(spec, spec.get(p))};
}

bool is_preference_section(const std::string &section) {
    for (const char *s : SECTIONS)
        if (same_text(section, (std::string("[") + s + "]").c_str()))
            return true;
    return false;
}

// A refused value leaves p untouched while the message quotes the default, so p must come in
// holding the defaults.
void read_preference_sections(const std::string &file, Preferences &p,
                              std::vector<std::string> &problems) {
    const Preferences defaults = default_preferences();
    for (const char *section : SECTIONS) {
        for (const std::string &entry : ConfigText::entries(section)) {
            const std::string where = file + ": [" + section + "] ";
            const PreferenceSpec *found = nullptr;
            for (const PreferenceSpec &spec : SPECS)
                if (same_text(section, spec.section) && same_text(entry, spec.entry))
                    found = &spec;
            if (!found) {
                problems.push_back(where + quoted(entry) + ": unknown entry (" +
                                   entries_of(section) + "); it is ignored");
                continue;
            }
            const std::string text = ConfigText::value(section, entry);
            // A negative result means refusal, which is why no row may have a low below 0.
            const int v = parse_value(*found, text);
            if (v < 0)
                problems.push_back(where + found->entry + ": " + quoted(text) + " is not " +
                                   choices(*found) + "; it stays " +
                                   value_text(*found, found->get(defaults)));
            else
                found->set(p, v);
        }
    }
}

std::string format_preferences(const Preferences &p) {
    std::string out;
    const char *section = "";
    for (int e = 0; e < PREF_COUNT; ++e) {
        const ConfigChange c = preference_change(p, static_cast<PreferenceEntry>(e));
        if (c.section != section) {
            // Points at the table's own string, which outlives c; c is gone at the end of each
            // pass.
            section = SPECS[e].section;
            out += "\n[" + c.section + "]\n";
        }
        out += c.entry + " = " + c.value + "\n";
    }
    return out;
}
