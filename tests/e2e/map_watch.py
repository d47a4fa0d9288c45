#!/usr/bin/python3
"""Notes every window that shows on the display, the moment the X server maps it.

    map_watch.py SECONDS   watches the root window's children for SECONDS at most, printing
                           "ready" once it watches, "mapped 0xID" for each map, and "sync" for
                           each change of the root window's PELLMARSH_MAP_SYNC property

A window that shows for a moment between two grabs of the screen is still seen. The server
sends events in order, so once the "sync" of a property set after some moment is printed,
every window mapped before that moment has been printed too. Without a window manager every
top-level window is a child of the root; with one, its frame is."""
import select
import sys
import time

from Xlib import X, display


def main():
    seconds = float(sys.argv[1])
    d = display.Display()
    sync = d.intern_atom("PELLMARSH_MAP_SYNC")
    d.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask | X.PropertyChangeMask)
    d.sync()
    print("ready", flush=True)
    end = time.monotonic() + seconds
    while (left := end - time.monotonic()) > 0:
        if d.pending_events() == 0:
            select.select([d.fileno()], [], [], left)
        while d.pending_events():
            event = d.next_event()
            if event.type == X.MapNotify:
                print(f"mapped {event.window.id:#x}", flush=True)
            elif event.type == X.PropertyNotify and event.atom == sync:
                print("sync", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
