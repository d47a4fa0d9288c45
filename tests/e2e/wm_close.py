#!/usr/bin/python3
"""Asks window ID (decimal or 0x hex) to close, as a window manager's close button does: a
WM_DELETE_WINDOW client message sent to the window itself. Exits 1 if the window does not take
part in that protocol."""
import sys

from Xlib import X, display
from Xlib.protocol import event


def main():
    d = display.Display()
    win = d.create_resource_object("window", int(sys.argv[1], 0))
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    if delete not in (win.get_wm_protocols() or []):
        print("wm_close.py: the window does not accept WM_DELETE_WINDOW", file=sys.stderr)
        return 1
    msg = event.ClientMessage(window=win, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    win.send_event(msg, event_mask=X.NoEventMask)
    d.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
