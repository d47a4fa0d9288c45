// Ctrl+C (SIGINT), a closing terminal (SIGHUP), a logout, `kill` or `timeout` (SIGTERM): the game
// stops the way its close button stops it, shuts its libraries down as at a normal exit, and then
// ends by that same signal, so that whoever started it sees why it ended.
#pragma once

// Before allegro_init: holds the stop signals back. Every thread that the libraries start from
// here on inherits the mask, so that later only the main thread takes a stop signal.
void hold_stop_signals();

// After allegro_init: the game's handler for the stop signals in place of Allegro's, which shuts
// the library down inside the signal, where X and thread calls are not safe; the crash signals
// get back the actions they had before allegro_init. A stop signal ignored when the program
// started (nohup, a script's background job) stays ignored.
void catch_stop_signals();

// Lets the held stop signals through to the handler. The end of start-up calls it, once the
// libraries have started every thread of their own.
void release_stop_signals();

// True once a stop signal has arrived, whether taken by the handler or still held.
bool stop_signalled();

// If a stop signal has arrived: shuts music and Allegro down as the exit hooks would, then ends
// the process by that signal. Returns only when none has arrived.
void end_if_stop_signalled();

// As if no stop signal had arrived yet: for tests that take one signal after another in a single
// process. The game itself never needs it, since the first signal ends it.
void forget_stop_signal();
