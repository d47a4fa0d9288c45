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
// The keys as the X server has them, which the library's key array may have forgotten.
bool physically_held = false;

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
    return physically_held;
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
        physically_held = false;
    }
    void TearDown() override {
        set_display_backend(library_display_backend());
        GameTest::TearDown();
    }
    // The key state of one look, then the look.
    void poll_with(std::initializer_list<int> down) {
        release_all_keys();
        for (int k : down)
            press(k);
        poll_display_switch();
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

// A fresh press of F11, or of Enter with either Alt, switches; a held key once; Enter alone and
// Alt alone never.
TEST_F(DisplayTest, F11AndAltEnterSwitchOncePerPress) {
    struct Step {
        std::initializer_list<int> keys;
        const char *shown;
    } steps[] = {
        {{}, "desktop 1920x1080"},
        {{KEY_F11}, "window 960x720"},
        {{KEY_F11}, "window 960x720"},
        {{}, "window 960x720"},
        {{KEY_F11}, "desktop 1920x1080"},
        {{}, "desktop 1920x1080"},
        {{KEY_ENTER}, "desktop 1920x1080"},
        {{KEY_ALT}, "desktop 1920x1080"},
        {{KEY_ALT, KEY_ENTER}, "window 960x720"},
        {{KEY_ALT, KEY_ENTER}, "window 960x720"},
        {{KEY_ALT}, "window 960x720"},
        {{KEY_ALTGR, KEY_ENTER}, "desktop 1920x1080"},
        {{}, "desktop 1920x1080"},
    };
    Settings s = window(3);
    s.windowed = false;
    open_display(s);
    int n = 0;
    for (const Step &step : steps) {
        poll_with(step.keys);
        EXPECT_EQ(describe(current_display()), step.shown) << "step " << n++;
    }
}

// A key held open at start-up switches nothing until it is pressed again.
TEST_F(DisplayTest, AKeyHeldSinceStartUpWaitsForTheNextPress) {
    press(KEY_F11);
    open_display(full_screen());
    poll_with({KEY_F11});
    EXPECT_EQ(current_display().kind, DisplayKind::Desktop);
    poll_with({});
    poll_with({KEY_F11});
    EXPECT_EQ(current_display().kind, DisplayKind::Window);
}

// The switch moves the keyboard focus away and back, and the library lets go of every key; the
// server's autorepeat then presses a key still held again. That is not a new press until the
// key has really been let go.
TEST_F(DisplayTest, AKeyHeldThroughTheSwitchIsNotPressedAgainByAutorepeat) {
    open_display(full_screen());
    poll_with({});
    physically_held = true;
    poll_with({KEY_F11});
    ASSERT_EQ(current_display().kind, DisplayKind::Window);
    tried.clear();
    poll_with({});        // the focus left: the library forgot the key
    poll_with({KEY_F11}); // autorepeat
    poll_with({});
    poll_with({KEY_F11});
    EXPECT_EQ(tried, std::vector<std::string>{});
    physically_held = false;
    poll_with({});
    poll_with({KEY_F11});
    EXPECT_EQ(tried, std::vector<std::string>{"desktop 1920x1080"});
}

// Ticks that pile up while the display is rebuilt are dropped, those pending before it kept: the
// match's clock goes on from where it stood.
TEST_F(DisplayTest, TheGameClockStandsStillWhileTheDisplayIsRebuilt) {
    open_display(full_screen());
    poll_with({});
    pending_ticks.store(2);
    ticks_during_set = 7;
    poll_with({KEY_F11});
    ASSERT_EQ(current_display().kind, DisplayKind::Window);
    EXPECT_EQ(pending_ticks.load(), 2);
}

// A switch the library refuses leaves the player the display they had, never a smaller window in
// place of full screen.
TEST_F(DisplayTest, ARefusedSwitchKeepsTheDisplay) {
    open_display(window(3));
    poll_with({});
    refused = {DisplayKind::Desktop, DisplayKind::ModeSwitch};
    tried.clear();
    poll_with({KEY_F11});
    EXPECT_EQ(tried, (std::vector<std::string>{"desktop 1920x1080", "modeswitch 640x480",
                                               "window 960x720"}));
    EXPECT_EQ(describe(current_display()), "window 960x720");

    refused = {DisplayKind::Desktop};
    poll_with({});
    poll_with({KEY_F11});
    EXPECT_EQ(describe(current_display()), "modeswitch 640x480");
    refused = {DisplayKind::Window};
    poll_with({});
    poll_with({KEY_F11});
    EXPECT_EQ(describe(current_display()), "modeswitch 640x480");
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
                                   ++passes;
                                   press(KEY_F11);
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
