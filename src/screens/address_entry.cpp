/*
 * Takes a typed address for joining another machine and leaves its host and port in globals. Each
 * update reads the text field, then parses a line once it is handed in; the port, the chosen flag
 * and done are set only when that succeeds, so a caller must wait for is_done and then check the
 * flag.
 */
#include "screens/address_entry.h"

#include "audio/audio.h"
#include "net/protocol.h"
#include "shell/options.h"

#include <cctype>

TextField address_entry_field = [] {
    TextField f;
    // Long enough for any name a player would type for a machine.
    f.length_max = 64;
    f.characters = "0123456789.:abcdefghijklmnopqrstuvwxyz-";
    f.fold = [](int c) { return std::tolower(c); };
    f.what = "an address";
    f.full_line = "an address has 64 characters at most";
    return f;
}();
bool address_entry_chosen = false;
std::string address_entry_host;
uint16_t address_entry_port = NET_DEFAULT_PORT;

namespace {

bool done = false;

void enter() {
    keep_music(MUS_CALM);
    done = false;
    address_entry_chosen = false;
    enter_field(address_entry_field);
}

bool is_done() {
    return done;
}

void update() {
    const FieldInput in = read_field(address_entry_field);
    // Going back is tested first, so a line handed in during the same tick is ignored.
    if (in.back) {
        done = true;
        return;
    }
    if (!in.handed_in)
        return;
    int port = 0;
    if (!parse_host_and_port(address_entry_field.text, address_entry_host, port)) {
        address_entry_field.problem = "type HOST or HOST:PORT, as 192.168.1.20:7355";
        return;
    }
    // Port 0 means none was given and becomes the default; 7000 stays 7000.
    address_entry_port = static_cast<uint16_t>(port ? port : NET_DEFAULT_PORT);
    address_entry_chosen = done = true;
}

void draw() {
    draw_field_screen("Join by address", address_entry_field, "HOST or HOST:PORT (7355 if none)");
}

} // namespace

const Screen address_entry_screen = {enter, is_done, update, draw};
