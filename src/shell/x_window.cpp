// Alone in its file, as the window's class is: the X headers that xalleg.h brings in declare
// names (Screen, None, Status) that the rest of the game uses for its own.
#include "shell/x_window.h"

#include <allegro.h>
#include <xalleg.h>

#include <X11/Xatom.h>
#include <X11/xpm.h>

#include "pellmarsh_icon_xpm.h"

#include <cstdlib>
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

// One channel of a TrueColor pixel, worked out as the X server does it: the value keeps its top
// BITS_PER_RGB bits, and the level of MASK's channel nearest to it is taken, each level at the
// value the server gives it.
unsigned long true_colour_channel(unsigned short value, unsigned long mask, int bits_per_rgb) {
    if (!mask || bits_per_rgb < 1 || bits_per_rgb > 16)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const long top = (1L << bits_per_rgb) - 1;
    const long drop = 16 - bits_per_rgb;
    const long wanted = (value >> drop) * 65535L / top;
    const long levels = static_cast<long>(mask >> shift);
    long best = 0;
    long best_distance = 65536;
    for (long level = 0; level <= levels; ++level) {
        const long distance = std::labs((level * 65535 / levels >> drop) * 65535 / top - wanted);
        if (distance < best_distance) {
            best = level;
            best_distance = distance;
        }
    }
    return static_cast<unsigned long>(best) << shift;
}

// libXpm alone asks the X server for each of the icon's colours in turn, a round trip apiece for
// some fifty, 6 ms on a busy machine, taken between the first frame and the next. On a TrueColor
// visual (any desktop at 16 bits or more) a colour's pixel follows from the visual's masks with no
// question to the server; the icon's colours are all "#RRGGBB", which Xlib reads by itself.
int true_colour_pixel(Display *display, Colormap colormap, char *name, XColor *colour,
                      void *visual) {
    if (name && !XParseColor(display, colormap, name, colour))
        return -1;
    const Visual *v = static_cast<const Visual *>(visual);
    colour->pixel = true_colour_channel(colour->red, v->red_mask, v->bits_per_rgb) |
                    true_colour_channel(colour->green, v->green_mask, v->bits_per_rgb) |
                    true_colour_channel(colour->blue, v->blue_mask, v->bits_per_rgb);
    return 1;
}

// Nothing was taken from the colour map, so nothing goes back.
int keep_true_colours(Display *, Colormap, Pixel *, int, void *) {
    return 0;
}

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
            XpmAttributes attributes = {};
            Visual *visual = DefaultVisual(display, DefaultScreen(display));
            if (visual->c_class == TrueColor) {
                attributes.valuemask = XpmAllocColor | XpmFreeColors | XpmColorClosure;
                attributes.alloc_color = true_colour_pixel;
                attributes.free_colors = keep_true_colours;
                attributes.color_closure = visual;
            }
            // A colour that could not be had exactly (XpmColorError) still gives a usable icon.
            if (XpmCreatePixmapFromData(display, window, const_cast<char **>(pellmarsh_icon_xpm),
                                        &icon_pixmap, &icon_mask, &attributes) < 0)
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
