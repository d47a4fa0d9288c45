// The configuration file: the players' controls and the preferences the menus set, read once at
// start-up, every problem in it said on standard error and kept for the menus to show, and each
// change the menus make written into it at once, the rest of it left as the user wrote it.
#pragma once

#include "shell/bindings.h"
#include "shell/online_config.h"
#include "shell/preferences.h"

#include <string>
#include <vector>

struct Config {
    Bindings bindings = default_bindings();
    Preferences preferences = default_preferences();
    OnlineConfig online;
    // How many problems the file has: the lines that say them stop at ten.
    int problem_count = 0;
};

// What the text of a configuration file gives. An entry that cannot be used keeps its default
// and costs nothing else; an unknown section or an entry outside any is ignored. Each problem is
// one line in problems, ten at most; `file` only names the file in them.
Config parse_config(const std::string &file, std::string text, std::vector<std::string> &problems);

// Reads the file's text; false, with what is wrong in `problem`, for a file that cannot be read
// or is too large to be one a person wrote. A missing file reads as empty.
bool read_config_text(const std::string &path, std::string &text, std::string &problem);

// Reads and parses the file. A missing file is no problem unless it was named on the command
// line; a file that cannot be read leaves everything on the defaults.
Config read_config_file(const std::string &path, bool named, std::vector<std::string> &problems);

// The settings in the file's format: --print-config prints them, and they read back the same.
std::string format_config(const Config &c);

// The file named on the command line, or else the user's own, read for the run: every problem
// is printed on standard error, one line each, and kept for config_problems. From then on it is
// the file the menus write to.
Config load_config(const std::string &named_file);
// The file in use; "" when there is none (no home to find the user's own in).
const std::string &config_path();
// What load_config found wrong, as it printed it without the program's name, and how many
// problems that was.
const std::vector<std::string> &config_problems();
int config_problem_count();
// "pellmarsh.cfg": the file as a short line names it.
std::string config_file_name();

// The text with these changes made: each entry's first line in its section gets the new value
// after its '=', an entry not there yet goes after the last entry of its section, a section not
// there yet at the end. Every other byte stays as it was.
std::string changed_config_text(const std::string &text, const std::vector<ConfigChange> &changes);

// Makes the changes in the file in use, read again first so that what the user wrote in it
// meanwhile stays: by way of a new file beside it, flushed to the disk and renamed over it, so
// that a crash or a full disk leaves the old file whole. False when it cannot be written (there
// is none, it is read-only, the disk is full), and config_write_problem then says why in one line
// naming the file; the game goes on with the new setting for this run.
bool write_config_changes(const std::vector<ConfigChange> &changes);
// Why the last write failed; "" after one that worked.
const std::string &config_write_problem();

// Forgets the file and its problems, as before load_config: for tests.
void set_config_path(const std::string &path);
