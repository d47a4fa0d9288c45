// What the in-process tests share: Allegro with no system driver (memory bitmaps, makecol,
// the built-in font), the game's colours and back_buffer, a 640x480 memory "display", keys
// held by writing key[] directly, and a log of every audio request the game makes.
#pragma once

#include "audio/audio.h"
#include "shell/game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

void press(int scancode);
void release(int scancode);
void release_all_keys();

// Runs a screen's update n times, as the loop would for n pending ticks.
void run_ticks(void (*update)(), int n);

// Runs a screen's update once for each word of the script, with the menu keys the word names
// held and the others up: U(p), D(own), L(eft), R(ight), S(pace), E(scape); "-" for none. "S*40"
// is 40 such ticks.
void run_key_ticks(void (*update)(), const std::string &script);

struct AudioEvent {
    AudioCall call;
    int index;
    int freq;
    bool operator==(const AudioEvent &o) const {
        return call == o.call && index == o.index && freq == o.freq;
    }
};
std::ostream &operator<<(std::ostream &os, const AudioEvent &e);

// Audio requests since the last clear, music feeds left out (the loop makes one every pass).
const std::vector<AudioEvent> &audio_log();
void clear_audio_log();
AudioEvent played_sound(int index, int freq);
AudioEvent played_music(int index);
AudioEvent stopped_music();

// Pixel of back_buffer, compared with the game's colours or makecol().
int pixel(int x, int y);
// True if any pixel of the rectangle (inclusive) has this colour.
bool any_pixel(int x1, int y1, int x2, int y2, int colour);

// True if back_buffer shows text in the built-in font with its left edge at x and its top at y:
// every glyph pixel in fg, every other pixel of its cells in bg (or, for bg -1, anything but fg).
bool shows_text(const char *text, int x, int y, int fg, int bg);
// The same for text centred on cx the way textout_centre_ex places it.
bool shows_centred_text(const char *text, int cx, int y, int fg, int bg);
// Number of pixels of the rectangle (inclusive) that are not this colour.
int pixels_other_than(int x1, int y1, int x2, int y2, int colour);

// A mouse driver of the test's own behind Allegro's mouse_driver, since SYSTEM_NONE has none:
// poll_mouse() counts a poll and copies the fake buttons into mouse_b, position_mouse() moves
// mouse_x/mouse_y. on_poll, if given, runs at every poll. Removed again by TearDown.
void install_fake_mouse(void (*on_poll)() = nullptr);
int fake_mouse_polls();
void set_fake_mouse_buttons(int buttons);

// Puts every shared flag and the tick counter back to how the program starts.
void reset_shared_state();

class GameTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};
