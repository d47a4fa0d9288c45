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

// Puts every shared flag and the tick counter back to how the program starts.
void reset_shared_state();

class GameTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};
