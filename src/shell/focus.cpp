#include "shell/focus.h"

#include "audio/audio.h"
#include "shell/display.h"
#include "shell/x_window.h"

namespace {

bool (*backend)() = nullptr;
bool focused = true;

bool ask() {
    if (backend)
        return backend();
    // The library's own full screen holds the keyboard, and the focus may sit anywhere meanwhile.
    return current_display().kind == DisplayKind::ModeSwitch || game_window_focused();
}

} // namespace

void poll_window_focus() {
    const bool now = ask();
    if (now != focused)
        quiet_music(!now);
    focused = now;
}

bool window_has_focus() {
    return focused;
}

void set_focus_backend(bool (*has_focus)()) {
    backend = has_focus;
    focused = true;
    quiet_music(false);
}
