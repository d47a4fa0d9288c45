// Alone in its file, as the window's class is: the X headers that xalleg.h brings in declare
// names (Screen, None, Status) that the rest of the game uses for its own.
#include "shell/x_window.h"

#include <allegro.h>
#include <xalleg.h>

#include <X11/Xatom.h>
#include <X11/xpm.h>

#include "pellmarsh_icon_xpm.h"

#include <initializer_list>

namespace {

// _NET_WM_STATE's actions.
constexpr long STATE_REMOVE = 0;
constexpr long STATE_ADD = 1;
// The request comes from an ordinary program, not a pager.
constexpr long SOURCE_APPLICATION = 1;

// A window manager is running when some client redirects the root window's structure requests.
bool window_manager_running(Display *display) {
    XWindowAttributes root;
    return XGetWindowAttributes(display, DefaultRootWindow(display), &root) &&
           (root.all_event_masks & SubstructureRedirectMask);
}

// The message goes to the root window, where the manager listens. The state marked on the window
// before it is mapped does only the first time: a manager clears it when the window is withdrawn,
// which every switch of mode does, and may do so after the library has mapped the window again.
void send_full_screen_state(Display *display, Window window, bool full_screen) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = full_screen ? STATE_ADD : STATE_REMOVE;
    event.xclient.data.l[1] =
        static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[3] = SOURCE_APPLICATION;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

bool icon_made = false;
Pixmap icon_pixmap = None;
Pixmap icon_mask = None;

} // namespace

void mark_game_window_full_screen(bool full_screen) {
    XLOCK();
    Display *display = _xwin.display;
    if (display && _xwin.wm_window != None) {
        const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
        if (full_screen) {
            Atom value = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
            XChangeProperty(display, _xwin.wm_window, state, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char *>(&value), 1);
        } else {
            XDeleteProperty(display, _xwin.wm_window, state);
        }
    }
    XUNLOCK();
}

void settle_game_window(bool full_screen) {
    XLOCK();
    Display *display = _xwin.display;
    // The library's managed window, the parent of the one it draws in.
    const Window window = _xwin.wm_window;
    if (display && window != None) {
        if (window_manager_running(display)) {
            send_full_screen_state(display, window, full_screen);
        } else {
            // Focus on a window that is not viewable is an X error, which ends the program.
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, window, &attributes) &&
                attributes.map_state == IsViewable)
                XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        }
        XFlush(display);
    }
    XUNLOCK();
}

void give_game_window_icon() {
    XLOCK();
    Display *display = _xwin.display;
    const Window window = _xwin.wm_window;
    if (display && window != None) {
        if (!icon_made) {
            icon_made = true;
            // A colour that could not be had exactly (XpmColorError) still gives a usable icon.
            if (XpmCreatePixmapFromData(display, window, const_cast<char **>(pellmarsh_icon_xpm),
                                        &icon_pixmap, &icon_mask, nullptr) < 0)
                icon_pixmap = icon_mask = None;
        }
        if (icon_pixmap != None) {
            XWMHints *hints = XGetWMHints(display, window);
            XWMHints fresh = {};
            XWMHints &h = hints ? *hints : fresh;
            h.flags |= IconPixmapHint;
            h.icon_pixmap = icon_pixmap;
            if (icon_mask != None) {
                h.flags |= IconMaskHint;
                h.icon_mask = icon_mask;
            }
            XSetWMHints(display, window, &h);
            if (hints)
                XFree(hints);
            XFlush(display);
        }
    }
    XUNLOCK();
}

bool switch_keys_physically_down() {
    bool down = false;
    XLOCK();
    Display *display = _xwin.display;
    if (display) {
        char keys[32];
        XQueryKeymap(display, keys);
        for (KeySym sym : {XK_F11, XK_Return}) {
            const KeyCode code = XKeysymToKeycode(display, sym);
            if (code && (keys[code / 8] & (1 << (code % 8))))
                down = true;
        }
    }
    XUNLOCK();
    return down;
}

bool game_window_focused() {
    bool focused = true;
    XLOCK();
    Display *display = _xwin.display;
    if (display && _xwin.wm_window != None) {
        Window window = None;
        int revert_to = 0;
        XGetInputFocus(display, &window, &revert_to);
        focused = window == _xwin.wm_window || window == _xwin.window;
    }
    XUNLOCK();
    return focused;
}
