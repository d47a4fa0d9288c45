// Alone in its file, as window_class.cpp is: Xlib's names (Screen, None, Status) clash with the
// game's own.
#include "shell/lost_display.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Called on whichever thread found the connection dead, maybe with Xlib's lock held: nothing
// here touches X or a lock, and _exit takes every thread down without running the exit hooks.
int on_lost_display(Display *display) {
    const char *name = display ? DisplayString(display) : nullptr;
    char line[160];
    int n = std::snprintf(line, sizeof line, "pellmarsh: lost the connection to the X display %s\n",
                          name && name[0] ? name : "(unknown)");
    if (n > 0) {
        size_t length = n < static_cast<int>(sizeof line) ? n : sizeof line - 1;
        // Should stderr be gone too, there is no one left to tell.
        ssize_t written = write(STDERR_FILENO, line, length);
        (void)written;
    }
    _exit(1);
}

} // namespace

void end_when_display_lost() {
    XSetIOErrorHandler(on_lost_display);
}
