/*
 * Reads a room code through the text field and parses it once handed in. The screen ends with the
 * flag set on success, or unset when the player goes back.
 */
#include "screens/code_entry.h"

#include "audio/audio.h"

#include <cctype>

TextField code_entry_field = [] {
    TextField f;
    f.length_max = ROOM_CODE_LENGTH;
    f.characters = ROOM_CODE_ALPHABET;
    f.fold = [](int c) { return std::toupper(c); };
    f.what = "a room code";
    f.full_line = "a room code has six characters";
    return f;
}();
bool code_entry_chosen = false;
RoomCode code_entry_code;

namespace {

bool done = false;

void enter() {
    keep_music(MUS_CALM);
    done = false;
    // Reset at each entry, or a choice from an earlier visit would still stand after going back.
    code_entry_chosen = false;
    enter_field(code_entry_field);
}

bool is_done() {
    return done;
}

void update() {
    const FieldInput in = read_field(code_entry_field);
    if (in.back) {
        done = true;
        return;
    }
    if (!in.handed_in)
        return;
    // A code that fails to parse leaves done false, so the player can correct it here.
    if (room_code_parse(code_entry_field.text, code_entry_code))
        code_entry_chosen = done = true;
    else
        code_entry_field.problem = code_entry_field.full_line;
}

void draw() {
    draw_field_screen("Join with a code", code_entry_field, "the code on the host's menu");
}

} // namespace

const Screen code_entry_screen = {enter, is_done, update, draw};
