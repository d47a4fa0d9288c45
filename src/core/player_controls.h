// A player's controls as the rules see them: six things held or not, read once per tick from
// whoever plays that player. The rules never see a key code or a pad button, so a person's keys,
// a person's pad, a computer player, a replay and the other machine of an online match drive a
// player the same way.
#pragma once

#include <cstdint>

struct PlayerControls {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    // Held; the match turns it into one blast per press.
    bool blast = false;
    // Held: the player carries nothing.
    bool drop = false;
};

// The six controls as the six low bits of a byte, up first, as replays and the online messages
// both keep them; the two high bits are left to the caller. Changing it changes every replay.
inline uint8_t controls_byte(const PlayerControls &c) {
    return static_cast<uint8_t>(c.up | c.down << 1 | c.left << 2 | c.right << 3 | c.blast << 4 |
                                c.drop << 5);
}
inline PlayerControls controls_from_byte(uint8_t b) {
    PlayerControls c;
    c.up = b & 1;
    c.down = b & 2;
    c.left = b & 4;
    c.right = b & 8;
    c.blast = b & 16;
    c.drop = b & 32;
    return c;
}

// True on the tick a control goes down after a tick that found it up. The latch then follows the
// key, so a key held since before the screen opened (latch set on entry) acts only once it has
// been released and pressed again.
inline bool pressed_afresh(bool &latch, bool down) {
    bool pressed = down && !latch;
    latch = down;
    return pressed;
}
