#include "support.h"

#include "shell/startup.h"

#include <cerrno>
#include <cstdlib>

void press(int scancode) { key[scancode] = 1; }
void release(int scancode) { key[scancode] = 0; }
void release_all_keys() {
    for (int i = 0; i < KEY_MAX; ++i)
        key[i] = 0;
}

void run_ticks(void (*update)(), int n) {
    for (int i = 0; i < n; ++i)
        update();
}

static std::vector<AudioEvent> events;

static void record(AudioCall call, int index, int freq) {
    if (call != AudioCall::FeedMusic)
        events.push_back({call, index, freq});
}

const std::vector<AudioEvent> &audio_log() { return events; }
void clear_audio_log() { events.clear(); }
AudioEvent played_sound(int index, int freq) { return {AudioCall::PlaySound, index, freq}; }
AudioEvent played_music(int index) { return {AudioCall::PlayMusic, index, 0}; }
AudioEvent stopped_music() { return {AudioCall::StopMusic, -1, 0}; }

std::ostream &operator<<(std::ostream &os, const AudioEvent &e) {
    static const char *const names[] = {"play_music", "stop_music", "play_sound", "feed_music"};
    return os << names[static_cast<int>(e.call)] << "(" << e.index << ", " << e.freq << ")";
}

int pixel(int x, int y) { return getpixel(back_buffer, x, y); }

bool any_pixel(int x1, int y1, int x2, int y2, int colour) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (getpixel(back_buffer, x, y) == colour)
                return true;
    return false;
}

void reset_shared_state() {
    quit_requested = esc_was_down = instructions_chosen = menu_confirmed = match_over = false;
    pending_ticks.store(0);
}

void GameTest::SetUp() {
    release_all_keys();
    clear_keybuf();
    reset_shared_state();
    clear_audio_log();
    set_audio_listener(record);
    clear_to_color(back_buffer, makecol(1, 2, 3));
}

void GameTest::TearDown() { set_audio_listener(nullptr); }

// Allegro with no system driver: everything but the display, the keyboard driver and the
// timer works, and that is all an in-process test needs.
class AllegroEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, std::atexit), 0);
        set_color_depth(COLOR_DEPTH);
        make_colours();
        back_buffer = create_bitmap(FIELD_W, FIELD_H);
        screen = create_bitmap(DISPLAY_W, DISPLAY_H);
    }
};

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new AllegroEnvironment);
    return RUN_ALL_TESTS();
}
