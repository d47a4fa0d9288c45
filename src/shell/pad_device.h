// A pad's device as the kernel's joystick interface shows it, asked directly. Allegro's driver
// opens the devices once and never says what they are called, which of their buttons is Start,
// or that one was pulled out; the game keeps a descriptor of its own on each pad to learn those.
#pragma once

#include "shell/pads.h"

#include <string>

// A descriptor on the joystick device at path, or -1 when nothing there opens or it is no
// joystick device.
int open_pad_device(const char *path);
// The layout the device's own maps give; false if it cannot tell.
bool read_pad_layout(int fd, PadLayout &layout);
// The name the device gives itself, in printable ASCII; "" if it gives none.
std::string pad_device_name(int fd);
// As many pads as Allegro 4 keeps (MAX_JOYSTICKS).
constexpr int MOST_PADS = 8;

// Sets gone[i] for each of the n (at most MOST_PADS) descriptors whose device has gone away (a pad
// pulled out: the kernel hangs its descriptors up). Never waits.
void find_gone_devices(const int *fds, int n, bool *gone);
