#!/usr/bin/python3
"""Asks the game to stop and times how long it takes to end.

    stop_watch.py PID SECONDS signal NAME [TO]  sends signal NAME (INT, TERM, ...) to PID, or to
                                                process TO (the X server, say) instead
    stop_watch.py PID SECONDS close WINDOW      sends WINDOW the window manager's close request

Prints the seconds from the request to the end of the process and exits 0 if it ended within
SECONDS; otherwise prints "still running after N s" and exits 1. The end is seen through a pidfd
the moment the process dies, before its parent reaps it, and this process sleeps until then: no
polling loop, whose own delays on a loaded machine would count against the game. The exit status
is left for the parent to collect."""
import os
import select
import signal
import sys
import time


def close_request(window_id):
    """Returns a function that sends the close request, everything before it done already."""
    from Xlib import X, display
    from Xlib.protocol import event

    d = display.Display()
    win = d.create_resource_object("window", int(window_id, 0))
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    if delete not in (win.get_wm_protocols() or []):
        sys.exit("the window does not accept WM_DELETE_WINDOW")
    msg = event.ClientMessage(window=win, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))

    def send():
        win.send_event(msg, event_mask=X.NoEventMask)
        d.flush()

    return send


def main():
    pid, seconds, how, what = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3], sys.argv[4]
    if how == "signal":
        number = signal.Signals["SIG" + what]
        to = int(sys.argv[5]) if len(sys.argv) > 5 else pid
        send = lambda: os.kill(to, number)
    else:
        send = close_request(what)
    # Opened before the request, so that the process cannot end unseen in between.
    pidfd = os.pidfd_open(pid)
    sent = time.monotonic()
    send()
    ended = bool(select.select([pidfd], [], [], seconds)[0])
    took = time.monotonic() - sent
    print(f"{took:.3f}" if ended else f"still running after {took:.3f} s")
    return 0 if ended else 1


if __name__ == "__main__":
    sys.exit(main())
