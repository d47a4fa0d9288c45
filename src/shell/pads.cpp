#include "shell/pads.h"

#include "shell/bindings.h"
#include "shell/pad_device.h"

#include <allegro.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

static_assert(MAX_JOYSTICKS <= MOST_PADS, "every pad Allegro keeps can be watched");

PadLayout layouts[MAX_JOYSTICKS];
std::string names[MAX_JOYSTICKS];

// The game's own descriptor on each pad's device, -1 for none. Allegro's driver reads a pad that
// was pulled out as one that stopped moving, with its last stick and buttons held for good.
int watched_fd[MAX_JOYSTICKS] = {-1, -1, -1, -1, -1, -1, -1, -1};
bool gone[MAX_JOYSTICKS];
// Which of the device places (device_paths' index) each pad came from.
int device_index[MAX_JOYSTICKS] = {-1, -1, -1, -1, -1, -1, -1, -1};
static_assert(MAX_JOYSTICKS == 8, "the tables above list one entry per pad");

// install_pads has run: the game's pads are real devices from then on. A test plugs pads in by
// hand and must never have them opened over its own.
bool scanning = false;

// Allegro's driver opens the devices named by its configuration's joystick_device_N in turn and
// stops at the first that fails to open: a path that never opens ends its list.
constexpr const char *NO_DEVICE = "/dev/null/no-pad";

// Xbox-layout pads have eleven buttons, with Back and Start 7th and 8th; most others (USB
// pads, PlayStation pads) put Select and Start 9th and 10th, after two trigger buttons.
constexpr int XBOX_BUTTON_COUNT = 11;
constexpr int XBOX_BACK = 6;
constexpr int XBOX_START = 7;
constexpr int USUAL_BACK = 8;
constexpr int USUAL_START = 9;

bool present(int pad) {
    return pad >= 0 && pad < pad_count() && !gone[pad];
}

int axis_count(const JOYSTICK_INFO &j) {
    int n = 0;
    for (int s = 0; s < j.num_sticks; ++s)
        n += j.stick[s].num_axis;
    return n;
}

// Allegro deals a pad's axes out to its sticks in the kernel's order, two to a stick and a lone
// last one as a throttle, so the kernel's axis a is found by counting through the sticks.
const JOYSTICK_AXIS_INFO *kernel_axis(const JOYSTICK_INFO &j, int a) {
    if (a < 0)
        return nullptr;
    for (int s = 0; s < j.num_sticks; ++s) {
        if (a < j.stick[s].num_axis)
            return &j.stick[s].axis[a];
        a -= j.stick[s].num_axis;
    }
    return nullptr;
}

void lean(const JOYSTICK_AXIS_INFO *axis, bool &negative, bool &positive) {
    if (!axis)
        return;
    if (axis->pos < -PAD_DEAD_ZONE)
        negative = true;
    if (axis->pos > PAD_DEAD_ZONE)
        positive = true;
}

// Where the i-th pad may be, as Allegro's Linux driver looks: the user's Allegro configuration's
// choice, else the usual two places.
std::vector<std::string> device_paths(int i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "joystick_device_%d", i);
    const char *device = get_config_string("joystick", entry, nullptr);
    if (!device && i == 0)
        device = get_config_string("joystick", "joystick_device", nullptr);
    if (device)
        return {device};
    std::vector<std::string> paths;
    for (const char *pattern : {"/dev/input/js%d", "/dev/js%d"}) {
        char path[32];
        std::snprintf(path, sizeof path, pattern, i);
        paths.push_back(path);
    }
    return paths;
}

// A descriptor on the device at place i, or -1.
int open_device(int i, std::string &opened) {
    for (const std::string &path : device_paths(i)) {
        int fd = open_pad_device(path.c_str());
        if (fd >= 0) {
            opened = path;
            return fd;
        }
    }
    return -1;
}

// Opens every pad there is, numbered in the order of their places with the empty places left
// out: with the first of two pads pulled out, Allegro alone would stop at the first place and
// find neither.
void open_pads() {
    forget_pads();
    std::vector<int> fds, places;
    std::string config = "[joystick]\n";
    for (int i = 0; i < MAX_JOYSTICKS; ++i) {
        std::string path;
        int fd = open_device(i, path);
        if (fd < 0)
            continue;
        config += "joystick_device_" + std::to_string(fds.size()) + " = " + path + "\n";
        fds.push_back(fd);
        places.push_back(i);
    }
    if (fds.empty())
        return;
    if (fds.size() < MAX_JOYSTICKS)
        config += "joystick_device_" + std::to_string(fds.size()) + " = " + NO_DEVICE + "\n";
    // The places go to the driver on a configuration level of the game's own, taken off again,
    // so the user's Allegro configuration is neither changed nor written.
    push_config_state();
    set_config_data(config.c_str(), static_cast<int>(config.size()));
    // With none of them a joystick after all, the autodetection settles on the "none" driver.
    install_joystick(JOY_TYPE_AUTODETECT);
    pop_config_state();
    for (size_t k = 0; k < fds.size(); ++k) {
        int pad = static_cast<int>(k);
        if (pad >= pad_count()) {
            close(fds[k]);
            continue;
        }
        PadLayout layout;
        if (!read_pad_layout(fds[k], layout))
            layout = usual_pad_layout(axis_count(joy[pad]), joy[pad].num_buttons);
        set_pad_layout(pad, layout);
        names[pad] = pad_device_name(fds[k]);
        device_index[pad] = places[k];
        watch_pad_device(pad, fds[k]);
    }
}

void find_gone_pads() {
    int fds[MAX_JOYSTICKS];
    int pads[MAX_JOYSTICKS];
    int n = 0;
    for (int pad = 0; pad < MAX_JOYSTICKS; ++pad) {
        if (watched_fd[pad] >= 0 && !gone[pad]) {
            fds[n] = watched_fd[pad];
            pads[n++] = pad;
        }
    }
    if (n == 0)
        return;
    bool hung_up[MAX_JOYSTICKS] = {};
    find_gone_devices(fds, n, hung_up);
    for (int i = 0; i < n; ++i)
        if (hung_up[i])
            gone[pads[i]] = true;
}

// A pad was pulled out, or a place no pad came from now holds one.
bool pads_changed() {
    find_gone_pads();
    bool taken[MAX_JOYSTICKS] = {};
    for (int pad = 0; pad < pad_count(); ++pad) {
        if (gone[pad])
            return true;
        if (device_index[pad] >= 0)
            taken[device_index[pad]] = true;
    }
    for (int i = 0; i < MAX_JOYSTICKS; ++i) {
        if (taken[i])
            continue;
        std::string path;
        int fd = open_device(i, path);
        if (fd >= 0) {
            close(fd);
            return true;
        }
    }
    return false;
}

} // namespace

PadLayout usual_pad_layout(int axes, int buttons) {
    PadLayout layout;
    if (axes >= 4) {
        layout.dpad_axis_x = axes - 2;
        layout.dpad_axis_y = axes - 1;
    }
    bool xbox = buttons == XBOX_BUTTON_COUNT;
    layout.start_button = xbox ? XBOX_START : USUAL_START;
    layout.back_button = xbox ? XBOX_BACK : USUAL_BACK;
    return layout;
}

void set_pad_layout(int pad, const PadLayout &layout) {
    if (pad >= 0 && pad < MAX_JOYSTICKS)
        layouts[pad] = layout;
}

void forget_pads() {
    remove_joystick();
    for (int pad = 0; pad < MAX_JOYSTICKS; ++pad) {
        watch_pad_device(pad, -1);
        device_index[pad] = -1;
        names[pad].clear();
        layouts[pad] = PadLayout{};
    }
}

void install_pads() {
    scanning = true;
    open_pads();
}

void refresh_pads() {
    if (scanning && pads_changed())
        open_pads();
}

void poll_pads() {
    // Without a driver (no pad found) this does nothing.
    poll_joystick();
    find_gone_pads();
}

int pad_count() {
    return num_joysticks < MAX_JOYSTICKS ? num_joysticks : MAX_JOYSTICKS;
}

bool pad_present(int pad) {
    return present(pad);
}

const char *pad_name(int pad) {
    return pad >= 0 && pad < MAX_JOYSTICKS ? names[pad].c_str() : "";
}

void watch_pad_device(int pad, int fd) {
    if (pad < 0 || pad >= MAX_JOYSTICKS)
        return;
    if (watched_fd[pad] >= 0 && watched_fd[pad] != fd)
        close(watched_fd[pad]);
    watched_fd[pad] = fd;
    gone[pad] = false;
}

PadDirections pad_directions(int pad) {
    PadDirections d;
    if (!present(pad))
        return d;
    const JOYSTICK_INFO &j = joy[pad];
    const PadLayout &layout = layouts[pad];
    if (j.num_sticks > 0 && j.stick[0].num_axis >= 2) {
        lean(&j.stick[0].axis[0], d.left, d.right);
        lean(&j.stick[0].axis[1], d.up, d.down);
    }
    lean(kernel_axis(j, layout.dpad_axis_x), d.left, d.right);
    lean(kernel_axis(j, layout.dpad_axis_y), d.up, d.down);
    d.up = d.up || pad_button_held(pad, layout.dpad_button[0]);
    d.down = d.down || pad_button_held(pad, layout.dpad_button[1]);
    d.left = d.left || pad_button_held(pad, layout.dpad_button[2]);
    d.right = d.right || pad_button_held(pad, layout.dpad_button[3]);
    return d;
}

bool pad_has_button(int pad, int button) {
    return present(pad) && button >= 0 && button < joy[pad].num_buttons &&
           button < MAX_JOYSTICK_BUTTONS;
}

bool pad_button_held(int pad, int button) {
    return pad_has_button(pad, button) && joy[pad].button[button].b != 0;
}

// A d-pad that reports buttons is still a d-pad: its presses are directions, not buttons.
bool pad_any_button_held(int pad) {
    if (!present(pad))
        return false;
    const PadLayout &layout = layouts[pad];
    for (int b = 0; b < joy[pad].num_buttons && b < MAX_JOYSTICK_BUTTONS; ++b) {
        bool direction = false;
        for (int d : layout.dpad_button)
            direction = direction || d == b;
        if (joy[pad].button[b].b && !direction)
            return true;
    }
    return false;
}

bool pad_has_start(int pad) {
    return present(pad) && pad_has_button(pad, layouts[pad].start_button);
}

bool pad_start_held(int pad) {
    return present(pad) && pad_button_held(pad, layouts[pad].start_button);
}

// Start pauses; Back is the pad's way out.
static int leave_button(int pad, int button) {
    if (button != PAD_START_BUTTONS)
        return button;
    return present(pad) ? layouts[pad].back_button : -1;
}

bool pad_has_leave(int pad, int button) {
    return pad_has_button(pad, leave_button(pad, button));
}

bool pad_leave_held(int pad, int button) {
    return pad_button_held(pad, leave_button(pad, button));
}
