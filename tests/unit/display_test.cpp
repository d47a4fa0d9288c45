#include "support.h"

#include "shell/display.h"
#include "shell/screen.h"

#include <set>
#include <sstream>
#include <string>
#include <vector>

// The display layer over a stand-in for the library and the X server: a mode is "set" by
// pointing `screen` at a memory bitmap of its size, left full of white so that a border not
// cleared shows; any kind can be refused, and the desktop can be any size or unreadable.
namespace {

int desktop_w = 0;
int desktop_h = 0;
bool desktop_readable = true;
std::set<DisplayKind> refused;
std::vector<std::string> tried;
// Ticks the timer counts while a mode is being set.
int ticks_during_set = 0;
// The keys as the X server has them, which the keyboard driver may have forgotten.
std::set<int> physically_down;

std::string describe(const DisplayMode &m) {
    static const char *const kinds[] = {"desktop", "modeswitch", "window"};
    std::ostringstream s;
    s << kinds[static_cast<int>(m.kind)] << ' ' << m.w << 'x' << m.h;
    return s.str();
}

bool fake_set_mode(const DisplayMode &mode) {
    tried.push_back(describe(mode));
    pending_ticks.fetch_add(ticks_during_set);
    if (refused.count(mode.kind))
        return false;
    destroy_bitmap(screen);
    screen = create_bitmap(mode.w, mode.h);
    clear_to_color(screen, col_white);
    return true;
}

bool fake_desktop(int *w, int *h) {
    *w = desktop_w;
    *h = desktop_h;
    return desktop_readable;
}

bool fake_held() {
    return physically_down.count(KEY_F11) || physically_down.count(KEY_ENTER);
}

// The keyboard as its driver reports it: the key array and the low-level hook, which hears of
// every key going down (its scancode) and up (0x80 added).
void key_down(int k) {
    physically_down.insert(k);
    press(k);
    keyboard_lowlevel_callback(k);
}
void key_up(int k) {
    physically_down.erase(k);
    release(k);
    keyboard_lowlevel_callback(k | 0x80);
}
// Down and up again between two looks of the loop.
void tap(int k) {
    key_down(k);
    key_up(k);
}
// The server's autorepeat: the key is pressed again while it is held.
void autorepeat(int k) {
    keyboard_lowlevel_callback(k);
}
// The keyboard focus left the window: the driver lets go of every key, though they are held.
void focus_lost() {
    for (int k = 0; k < KEY_MAX; ++k)
        if (key[k]) {
            release(k);
            keyboard_lowlevel_callback(k | 0x80);
        }
}

Settings full_screen() {
    return Settings{};
}

Settings window(int scale) {
    Settings s;
    s.windowed = true;
    s.scale = scale;
    return s;
}

class DisplayTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        set_display_backend({fake_set_mode, fake_desktop, fake_held});
        desktop_w = 1920;
        desktop_h = 1080;
        desktop_readable = true;
        refused.clear();
        tried.clear();
        ticks_during_set = 0;
        physically_down.clear();
        // As before any display opened: the hooks are open_display's to install.
        keyboard_callback = nullptr;
        keyboard_lowlevel_callback = nullptr;
    }
    void TearDown() override {
        set_display_backend(library_display_backend());
        GameTest::TearDown();
    }
    // One look, as the loop takes once per pass, and what is shown then.
    std::string poll() {
        poll_display_switch();
        return describe(current_display());
    }
};

// Every display pixel is the field pixel whose N x N block it falls in, or black outside the
// picture. The field gets a different colour in every column and row, so a block shifted or one
// pixel too wide shows.
::testing::AssertionResult shows_field_at(int scale, int x0, int y0) {
    for (int y = 0; y < screen->h; ++y)
        for (int x = 0; x < screen->w; ++x) {
            const bool inside = x >= x0 && x < x0 + FIELD_W * scale && y >= y0 &&
                                y < y0 + FIELD_H * scale;
            const int want =
                inside ? getpixel(back_buffer, (x - x0) / scale, (y - y0) / scale) : col_black;
            if (getpixel(screen, x, y) != want)
                return ::testing::AssertionFailure() << "display pixel " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

void paint_field() {
    for (int y = 0; y < FIELD_H; ++y)
        for (int x = 0; x < FIELD_W; ++x)
            putpixel(back_buffer, x, y, makecol(x % 256, y, (x / 256) * 128 + 1));
}

} // namespace

TEST(FitPicture, TheLargestWholeScaleThatFitsCentred) {
    struct Case {
        int w, h, scale, x, y;
    } cases[] = {
        {1920, 1080, 4, 320, 60}, {1366, 768, 3, 203, 24}, {1280, 1024, 4, 0, 32},
        {2560, 1440, 6, 320, 0},  {3840, 2160, 9, 480, 0}, {640, 480, 2, 0, 0},
        {1280, 960, 4, 0, 0},     {639, 480, 1, 159, 120}, {400, 300, 1, 40, 30},
        {320, 240, 1, 0, 0},      {300, 200, 1, -10, -20},
    };
    for (const Case &c : cases) {
        const Picture p = fit_picture(c.w, c.h);
        EXPECT_EQ(p.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(p.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(p.y, c.y) << c.w << "x" << c.h;
    }
}

// Full screen opens at the desktop's size; when that size cannot be read or is refused, the
// library's own full screen at 640x480, then a 640x480 window. A window is the one asked for.
TEST_F(DisplayTest, OpensTheFirstModeGrantedWithThePictureCentredOnBlack) {
    struct Case {
        Settings settings;
        int desktop_w, desktop_h;
        bool readable;
        std::set<DisplayKind> refused;
        std::vector<std::string> tried;
        int scale, x, y;
    } cases[] = {
        {full_screen(), 1920, 1080, true, {}, {"desktop 1920x1080"}, 4, 320, 60},
        {full_screen(), 1366, 768, true, {}, {"desktop 1366x768"}, 3, 203, 24},
        {full_screen(), 640, 480, true, {}, {"desktop 640x480"}, 2, 0, 0},
        {full_screen(), 400, 300, true, {}, {"desktop 400x300"}, 1, 40, 30},
        {full_screen(), 300, 200, true, {}, {"desktop 300x200"}, 1, -10, -20},
        {full_screen(), 1920, 1080, false, {}, {"modeswitch 640x480"}, 2, 0, 0},
        {full_screen(), 0, 0, true, {}, {"modeswitch 640x480"}, 2, 0, 0},
        {full_screen(), 1920, 1080, true, {DisplayKind::Desktop},
         {"desktop 1920x1080", "modeswitch 640x480"}, 2, 0, 0},
        {full_screen(), 1920, 1080, true, {DisplayKind::Desktop, DisplayKind::ModeSwitch},
         {"desktop 1920x1080", "modeswitch 640x480", "window 640x480"}, 2, 0, 0},
        {window(2), 1920, 1080, true, {}, {"window 640x480"}, 2, 0, 0},
        {window(3), 1920, 1080, true, {}, {"window 960x720"}, 3, 0, 0},
    };
    paint_field();
    for (const Case &c : cases) {
        desktop_w = c.desktop_w;
        desktop_h = c.desktop_h;
        desktop_readable = c.readable;
        refused = c.refused;
        tried.clear();
        open_display(c.settings);
        const std::string which = c.tried.front() + (c.readable ? "" : " (unreadable)");
        EXPECT_EQ(tried, c.tried) << which;
        EXPECT_EQ(describe(current_display()), c.tried.back()) << which;
        present_frame();
        EXPECT_TRUE(shows_field_at(c.scale, c.x, c.y)) << which;
    }
}

TEST_F(DisplayTest, WhenEveryModeIsRefusedTheProgramEndsSayingWhy) {
    refused = {DisplayKind::Desktop, DisplayKind::ModeSwitch, DisplayKind::Window};
    EXPECT_EXIT(open_display(full_screen()), ::testing::ExitedWithCode(1),
                "pellmarsh: cannot open a 640x480 display at 32 bits per pixel");
    EXPECT_EXIT(open_display(window(3)), ::testing::ExitedWithCode(1),
                "pellmarsh: cannot open a 960x720 display at 32 bits per pixel");
}

// A press of F11, or of Enter with either Alt held, switches once, however short it is and
// however long it is held; Enter alone and Alt alone never.
TEST_F(DisplayTest, F11AndAltEnterSwitchOncePerPress) {
    Settings s = window(3);
    s.windowed = false;
    open_display(s);
    EXPECT_EQ(poll(), "desktop 1920x1080");
    // Down and up between two looks of a loop that took long over a pass.
    tap(KEY_F11);
    EXPECT_EQ(poll(), "window 960x720");
    EXPECT_EQ(poll(), "window 960x720");
    key_down(KEY_F11);
    EXPECT_EQ(poll(), "desktop 1920x1080");
    autorepeat(KEY_F11);
    EXPECT_EQ(poll(), "desktop 1920x1080");
    autorepeat(KEY_F11);
    EXPECT_EQ(poll(), "desktop 1920x1080");
    key_up(KEY_F11);
    EXPECT_EQ(poll(), "desktop 1920x1080");
    tap(KEY_ENTER);
    EXPECT_EQ(poll(), "desktop 1920x1080");
    key_down(KEY_ALT);
    EXPECT_EQ(poll(), "desktop 1920x1080");
    tap(KEY_ENTER);
    EXPECT_EQ(poll(), "window 960x720");
    key_up(KEY_ALT);
    key_down(KEY_ALTGR);
    EXPECT_EQ(poll(), "window 960x720");
    tap(KEY_ENTER);
    EXPECT_EQ(poll(), "desktop 1920x1080");
}

// A key held since before the game began switches nothing, whatever autorepeat adds, until it has
// been let go and pressed again.
TEST_F(DisplayTest, AKeyHeldSinceStartUpWaitsForTheNextPress) {
    physically_down.insert(KEY_F11);
    open_display(full_screen());
    EXPECT_EQ(poll(), "desktop 1920x1080");
    autorepeat(KEY_F11);
    EXPECT_EQ(poll(), "desktop 1920x1080");
    key_up(KEY_F11);
    EXPECT_EQ(poll(), "desktop 1920x1080");
    tap(KEY_F11);
    EXPECT_EQ(poll(), "window 640x480");
}

// The switch moves the keyboard focus away and back, and the driver lets go of every key; the
// server's autorepeat then presses a key still held afresh. That is no new press until the key
// has really been let go.
TEST_F(DisplayTest, AKeyHeldThroughTheSwitchIsNotPressedAgainByAutorepeat) {
    open_display(full_screen());
    poll();
    key_down(KEY_F11);
    ASSERT_EQ(poll(), "window 640x480");
    tried.clear();
    focus_lost();
    poll();
    autorepeat(KEY_F11);
    poll();
    autorepeat(KEY_F11);
    poll();
    EXPECT_EQ(tried, std::vector<std::string>{});
    key_up(KEY_F11);
    poll();
    tap(KEY_F11);
    poll();
    EXPECT_EQ(tried, std::vector<std::string>{"desktop 1920x1080"});
}

// Ticks that pile up while the display is rebuilt are dropped, those pending before it kept: the
// match's clock goes on from where it stood.
TEST_F(DisplayTest, TheGameClockStandsStillWhileTheDisplayIsRebuilt) {
    open_display(full_screen());
    poll();
    pending_ticks.store(2);
    ticks_during_set = 7;
    tap(KEY_F11);
    ASSERT_EQ(poll(), "window 640x480");
    EXPECT_EQ(pending_ticks.load(), 2);
}

// A switch the library refuses leaves the player the display they had, never a smaller window in
// place of full screen.
TEST_F(DisplayTest, ARefusedSwitchKeepsTheDisplay) {
    open_display(window(3));
    poll();
    refused = {DisplayKind::Desktop, DisplayKind::ModeSwitch};
    tried.clear();
    tap(KEY_F11);
    EXPECT_EQ(poll(), "window 960x720");
    EXPECT_EQ(tried, (std::vector<std::string>{"desktop 1920x1080", "modeswitch 640x480",
                                               "window 960x720"}));

    refused = {DisplayKind::Desktop};
    poll();
    tap(KEY_F11);
    EXPECT_EQ(poll(), "modeswitch 640x480");
    refused = {DisplayKind::Window};
    poll();
    tap(KEY_F11);
    EXPECT_EQ(poll(), "modeswitch 640x480");
}

// The loop looks once per pass, before the pass's ticks, and the pass shows its frame on the new
// display.
TEST_F(DisplayTest, TheScreenLoopSwitchesBetweenPasses) {
    static int passes;
    static std::vector<std::string> seen;
    passes = 0;
    seen.clear();
    const Screen two_passes = {[] {}, [] { return passes == 2; },
                               [] { seen.push_back(describe(current_display())); },
                               [] {
                                   if (++passes == 1)
                                       tap(KEY_F11);
                               }};
    open_display(full_screen());
    pending_ticks.store(1);
    ticks_during_set = 1;
    run_screen(two_passes);
    EXPECT_EQ(seen, (std::vector<std::string>{"desktop 1920x1080"}));
    EXPECT_EQ(describe(current_display()), "window 640x480");
    EXPECT_EQ(pending_ticks.load(), 0);
    EXPECT_EQ(getpixel(screen, 0, 0), getpixel(back_buffer, 0, 0));
}

// F11 and Alt+Enter never reach the key buffer, so they neither skip the intro nor count as a key
// anywhere else; Enter alone and every other key do.
TEST_F(DisplayTest, TheSwitchKeysStayOutOfTheKeyBuffer) {
    open_display(full_screen());
    ASSERT_NE(keyboard_callback, nullptr);
    EXPECT_EQ(keyboard_callback(KEY_F11 << 8), 0);
    EXPECT_EQ(keyboard_callback(KEY_ENTER << 8 | '\r'), KEY_ENTER << 8 | '\r');
    EXPECT_EQ(keyboard_callback(KEY_X << 8 | 'x'), KEY_X << 8 | 'x');
    press(KEY_ALT);
    EXPECT_EQ(keyboard_callback(KEY_ENTER << 8), 0);
    EXPECT_EQ(keyboard_callback(KEY_X << 8), KEY_X << 8);
}
