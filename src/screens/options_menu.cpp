/*
 * Runs the options list, leaving the picked entry in options_menu_choice, and turns the
 * configuration file's problems into the lines drawn beneath it.
 */
#include "screens/options_menu.h"

#include "audio/audio.h"
#include "shell/config_file.h"
#include "shell/game.h"

EntryList options_menu_list;
OptionsEntry options_menu_choice = OPTIONS_COUNT;

namespace {

// In the order of OptionsEntry, since the cursor is cast to it; enter takes the row count from
// OPTIONS_COUNT, so the two must grow together.
const std::vector<std::string> ENTRIES = {"Controls", "Sound", "Display", "Colours"};
constexpr int PROBLEMS_Y = 116;

bool done = false;
std::vector<std::string> notes;

void enter() {
    keep_music(MUS_CALM);
    done = false;
    options_menu_choice = OPTIONS_COUNT;
    enter_list(options_menu_list, OPTIONS_COUNT, options_menu_list.cursor);
    notes = problem_notes(config_path(), config_problems());
}

bool is_done() {
    return done;
}

void update() {
    const ListInput in = read_list(options_menu_list);
    // Back wins over a choice in the same tick, leaving OPTIONS_COUNT.
    if (in.chosen && !in.back)
        options_menu_choice = static_cast<OptionsEntry>(options_menu_list.cursor);
    done = in.back || in.chosen;
}

void draw() {
    clear_to_color(back_buffer, col_black);
    draw_title("Options");
    draw_list(options_menu_list, ENTRIES);
    draw_notes(notes, PROBLEMS_Y);
}

} // namespace

std::vector<std::string> problem_notes(const std::string &path,
                                       const std::vector<std::string> &problems) {
    if (problems.empty())
        return {};
    std::vector<std::string> lines = {problems.size() == 1 ? "a problem in " + path + ":"
                                                           : "problems in " + path + ":"};
    // With path "a.cfg", "a.cfg: bad key" becomes "bad key"; a problem that does not start with
    // the path is kept whole.
    const std::string prefix = path + ": ";
    for (const std::string &p : problems)
        lines.push_back(p.rfind(prefix, 0) == 0 ? p.substr(prefix.size()) : p);
    return lines;
}

const Screen options_menu_screen = {enter, is_done, update, draw};
