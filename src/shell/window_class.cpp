// Alone in its file: the X headers that xalleg.h brings in declare names (Screen, None, Status)
// that the rest of the game uses for its own.
#include "shell/window_class.h"

#include <allegro.h>
#include <xalleg.h>

void set_window_class() {
    xwin_set_window_name("pellmarsh", "Pellmarsh");
}
