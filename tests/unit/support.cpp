#include "support.h"

#include "match/computer_seat.h"
#include "match/match_screen.h"
#include "match/replay_files.h"
#include "shell/controls.h"
#include "screens/title_menu.h"
#include "shell/config_file.h"
#include "shell/in_effect.h"
#include "shell/pads.h"
#include "shell/palette.h"
#include "shell/startup.h"

#include <allegro/internal/aintern.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>

void press(int scancode) {
    key[scancode] = 1;
}
void release(int scancode) {
    key[scancode] = 0;
}
void release_all_keys() {
    for (int i = 0; i < KEY_MAX; ++i)
        key[i] = 0;
}

void run_ticks(void (*update)(), int n) {
    for (int i = 0; i < n; ++i)
        update();
}

void run_key_ticks(void (*update)(), const std::string &script) {
    std::istringstream words(script);
    std::string word;
    while (words >> word) {
        int times = 1;
        const size_t star = word.find('*');
        if (star != std::string::npos) {
            times = std::stoi(word.substr(star + 1));
            word = word.substr(0, star);
        }
        const struct {
            char c;
            int scancode;
        } keys[] = {{'U', KEY_UP},    {'D', KEY_DOWN},  {'L', KEY_LEFT},
                    {'R', KEY_RIGHT}, {'S', KEY_SPACE}, {'E', KEY_ESC}};
        for (int t = 0; t < times; ++t) {
            for (auto k : keys)
                key[k.scancode] = word.find(k.c) != std::string::npos;
            update();
        }
    }
}

static std::vector<AudioEvent> events;

static void record(AudioCall call, int index, int freq) {
    if (call != AudioCall::FeedMusic)
        events.push_back({call, index, freq});
}

const std::vector<AudioEvent> &audio_log() {
    return events;
}
void clear_audio_log() {
    events.clear();
}
AudioEvent played_sound(int index, int freq) {
    return {AudioCall::PlaySound, index, freq};
}
AudioEvent played_music(int index) {
    return {AudioCall::PlayMusic, index, 0};
}
AudioEvent stopped_music() {
    return {AudioCall::StopMusic, -1, 0};
}

std::ostream &operator<<(std::ostream &os, const AudioEvent &e) {
    static const char *const names[] = {"play_music", "stop_music",  "play_sound",
                                        "feed_music", "quiet_music", "music_volume"};
    return os << names[static_cast<int>(e.call)] << "(" << e.index << ", " << e.freq << ")";
}

int pixel(int x, int y) {
    return getpixel(back_buffer, x, y);
}

bool any_pixel(int x1, int y1, int x2, int y2, int colour) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (getpixel(back_buffer, x, y) == colour)
                return true;
    return false;
}

// Draws the same text on a scratch bitmap and uses it as a mask: where the scratch pixel is fg the
// buffer must be fg too, elsewhere it must satisfy bg.
bool shows_text(const char *text, int x, int y, int fg, int bg) {
    int w = text_length(font, text);
    int h = text_height(font);
    // Whatever colour the glyphs are not: the expected cells are drawn on it.
    int blank = fg == col_black ? col_white : col_black;
    BITMAP *cells = create_bitmap(w, h);
    clear_to_color(cells, blank);
    // Background -1 draws only the glyph pixels, so the blank colour survives around them and
    // tells the two kinds of pixel apart.
    textout_ex(cells, font, text, 0, 0, fg, -1);
    bool same = true;
    for (int j = 0; j < h && same; ++j)
        for (int i = 0; i < w && same; ++i) {
            // Allegro's getpixel gives -1 outside the bitmap, so a glyph pixel that falls off
            // back_buffer counts as a mismatch.
            int shown = getpixel(back_buffer, x + i, y + j);
            if (getpixel(cells, i, j) == fg)
                same = shown == fg;
            else
                same = bg == -1 ? shown != fg : shown == bg;
        }
    destroy_bitmap(cells);
    return same;
}

bool shows_centred_text(const char *text, int cx, int y, int fg, int bg) {
    return shows_text(text, cx - text_length(font, text) / 2, y, fg, bg);
}

int pixels_other_than(int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            n += getpixel(back_buffer, x, y) != colour;
    return n;
}

static int mouse_polls = 0;
static int mouse_buttons = 0;
static void (*mouse_poll_hook)() = nullptr;

// The hook runs last: it sees this poll already counted, and buttons it sets reach mouse_b only at
// the next poll.
static void fake_poll() {
    ++mouse_polls;
    _mouse_b = mouse_buttons;
    if (mouse_poll_hook)
        mouse_poll_hook();
}

static void fake_position(int x, int y) {
    _mouse_x = x;
    _mouse_y = y;
}

// Static because mouse_driver keeps pointing at it; the entries that install_fake_mouse leaves
// unset are null.
static MOUSE_DRIVER fake_mouse;

void install_fake_mouse(void (*on_poll)()) {
    mouse_polls = 0;
    mouse_buttons = 0;
    mouse_poll_hook = on_poll;
    fake_mouse.id = AL_ID('F', 'A', 'K', 'E');
    fake_mouse.name = fake_mouse.desc = fake_mouse.ascii_name = "fake";
    fake_mouse.poll = fake_poll;
    fake_mouse.position = fake_position;
    mouse_driver = &fake_mouse;
}

int fake_mouse_polls() {
    return mouse_polls;
}
void set_fake_mouse_buttons(int buttons) {
    mouse_buttons = buttons;
}

void reset_shared_state() {
    quit_requested = esc_was_down = instructions_chosen = menu_confirmed = match_over = false;
    close_requested = false;
    pending_ticks.store(0);
    // Both players back on their keys, neither played by the computer.
    for (int p = 0; p < PLAYER_COUNT; ++p)
        play_by_computer(p, ComputerLevel::Off);
    set_bindings(default_bindings());
    // No pads until a test plugs one in by filling joy[]: neither what Allegro's driver would
    // hold (a button or a stick a test left held) nor what the pads module learnt of them (a
    // layout, a pad pulled out, a watched device) passes to the next test.
    forget_pads();
    for (int pad = 0; pad < MAX_JOYSTICKS; ++pad)
        joy[pad] = JOYSTICK_INFO{};
    num_joysticks = 0;
    // The match screen deals and plays, no replay.
    watch_replay(nullptr);
    use_palette(PaletteKind::Usual);
    menu_choice = MENU_ENTRY_COUNT;
    remember_computer_level(ComputerLevel::Normal);
    // No configuration file, and with it none of its problems.
    set_config_path("");
    if (music_volume() != VOLUME_DEFAULT)
        set_music_volume(VOLUME_DEFAULT);
    set_effects_volume(VOLUME_DEFAULT);
}

void GameTest::SetUp() {
    release_all_keys();
    clear_keybuf();
    // No button down, as the mouse starts: a button a test left held would skip the next intro.
    mouse_b = _mouse_b = 0;
    // A test of the display may have left a mode of another size in its place.
    if (screen->w != DISPLAY_W || screen->h != DISPLAY_H) {
        destroy_bitmap(screen);
        screen = create_bitmap(DISPLAY_W, DISPLAY_H);
    }
    reset_shared_state();
    clear_audio_log();
    set_audio_listener(record);
    clear_to_color(back_buffer, makecol(1, 2, 3));
}

void GameTest::TearDown() {
    set_audio_listener(nullptr);
    if (mouse_driver == &fake_mouse)
        mouse_driver = nullptr;
}

// Allegro with no system driver: everything but the display, the keyboard driver and the
// timer works, and that is all an in-process test needs.
class AllegroEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // Every match the flow runs is kept as a replay: in a folder of the run's own, never in
        // the home of whoever runs the tests.
        char folder[] = "/tmp/pellmarsh-unit-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        state_home = folder;
        setenv("XDG_STATE_HOME", folder, 1);
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, std::atexit), 0);
        // SYSTEM_NONE has no keyboard driver, and without one readkey gives nothing of what
        // simulate_keypress buffered: a driver of the test's own that does nothing itself.
        fake_keyboard.id = AL_ID('F', 'A', 'K', 'E');
        fake_keyboard.name = fake_keyboard.desc = fake_keyboard.ascii_name = "fake";
        keyboard_driver = &fake_keyboard;
        set_color_depth(COLOR_DEPTH);
        make_colours();
        back_buffer = create_bitmap(FIELD_W, FIELD_H);
        screen = create_bitmap(DISPLAY_W, DISPLAY_H);
    }
    void TearDown() override { std::filesystem::remove_all(state_home); }

  private:
    std::string state_home;
    KEYBOARD_DRIVER fake_keyboard{};
};

// GoogleTest takes ownership of the environment, so it is never deleted here.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new AllegroEnvironment);
    return RUN_ALL_TESTS();
}
