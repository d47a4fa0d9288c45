#!/usr/bin/python3
"""Asks the X server what another program on the desktop would meet.

  desktop_probe.py keyboard   exits 0 when this client can grab the keyboard (and lets it go at
                              once): nobody else holds it
  desktop_probe.py cursor     exits 0 when the pointer shows nothing where it is now: every pixel
                              of the current cursor image is transparent
  desktop_probe.py click-intro X Y SCALE
                              with the field shown at SCALE from display pixel X Y: waits for the
                              intro card, clicks the left button on it and waits for the title
                              menu; prints the seconds from the last look without the card to the
                              first look at the menu, which is under the card's 2.69 s only if the
                              click ended it. Looking from here costs a few milliseconds, where a
                              screenshot program on a loaded machine can take a second.
"""
import sys
import time

from Xlib import X, display
from Xlib.ext import xtest

GREY = (100, 100, 100)
WHITE = (255, 255, 255)


def keyboard(d):
    status = d.screen().root.grab_keyboard(False, X.GrabModeAsync, X.GrabModeAsync, X.CurrentTime)
    d.ungrab_keyboard(X.CurrentTime)
    d.sync()
    if status != X.GrabSuccess:
        print("desktop_probe.py: keyboard grab refused with status %d" % status, file=sys.stderr)
        return 1
    return 0


def cursor(d):
    if not d.has_extension("XFIXES"):
        print("desktop_probe.py: no XFIXES extension to read the cursor with", file=sys.stderr)
        return 2
    d.xfixes_query_version()
    image = d.xfixes_get_cursor_image(d.screen().root)
    drawn = sum(1 for argb in image.cursor_image if (argb >> 24) & 0xFF)
    if drawn:
        print("desktop_probe.py: the pointer draws %d pixels of its %dx%d image"
              % (drawn, image.width, image.height), file=sys.stderr)
        return 1
    return 0


def shows(d, x0, y0, n, box, colour):
    """True when some pixel of the field box (x, y, w, h) has the colour."""
    x, y, w, h = box
    image = d.screen().root.get_image(x0 + x * n, y0 + y * n, w * n, h * n, X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    # A 24-bit display's pixels come as four bytes each, blue first.
    want = bytes((colour[2], colour[1], colour[0]))
    return any(data[i:i + 3] == want for i in range(0, len(data), 4))


def wait_until(seen, seconds):
    """Looks until seen() holds; returns the time of the last look before it did."""
    deadline = time.monotonic() + seconds
    before = time.monotonic()
    while not seen():
        if time.monotonic() > deadline:
            return None
        before = time.monotonic()
        time.sleep(0.005)
    return before


def click_intro(d, x0, y0, n):
    # "tovalune presents" in grey at (4, 50); the title "Pellmarsh" in white at (124, 20).
    card = lambda: shows(d, x0, y0, n, (4, 50, 136, 8), GREY)
    menu = lambda: shows(d, x0, y0, n, (124, 20, 72, 8), WHITE)
    before_card = wait_until(card, 20)
    if before_card is None:
        print("desktop_probe.py: no intro card within 20 s", file=sys.stderr)
        return 1
    xtest.fake_input(d, X.MotionNotify, x=x0 + 160 * n, y=y0 + 120 * n)
    xtest.fake_input(d, X.ButtonPress, 1)
    d.sync()
    # Held long enough for the game's poll of the button to see it.
    time.sleep(0.3)
    xtest.fake_input(d, X.ButtonRelease, 1)
    d.sync()
    if wait_until(menu, 10) is None:
        print("desktop_probe.py: no title menu within 10 s of the click", file=sys.stderr)
        return 1
    print("%.2f" % (time.monotonic() - before_card))
    return 0


def main():
    probes = {"keyboard": keyboard, "cursor": cursor}
    if len(sys.argv) == 5 and sys.argv[1] == "click-intro":
        return click_intro(display.Display(), *map(int, sys.argv[2:]))
    if len(sys.argv) != 2 or sys.argv[1] not in probes:
        print(__doc__, file=sys.stderr)
        return 2
    return probes[sys.argv[1]](display.Display())


if __name__ == "__main__":
    sys.exit(main())
