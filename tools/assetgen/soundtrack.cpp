// The game's soundtrack. Every piece is written for the way the game plays it: one channel at
// 4 kHz, so bass and middle carry everything, tunes sit between G3 and C6, and the hats are
// dull noise rather than sizzle.
#include "soundtrack.h"

#include "composer.h"

namespace assetgen {
namespace {

ToneDesign lead(Wave w) {
    return {w, lead_envelope(), 0x300, 0x40, 3, 0x18};
}
ToneDesign pluck(Wave w) {
    return {w, pluck_envelope(), 0x400, 0, 0, 0};
}
ToneDesign bass(Wave w) {
    return {w, bass_envelope(), 0x400, 0, 0, 0};
}
ToneDesign pad(Wave w) {
    return {w, pad_envelope(), 0x180, 0x80, 2, 0x0C};
}

const char *const kFour = "x...x...x...x...";
const char *const kBackbeat = "....x.......x...";
const char *const kEighthHats = "x.x.x.x.x.x.x.x.";
const char *const kOffHats = "..x...x...x...x.";

// Title menu: F major, 80 bpm, intro then A B A' looping from A; soft pulse, no snare.
Piece calm() {
    Piece p{"KESTREMcalm",
            "Kestrem - Calm",
            65,
            Mode::Major,
            6,
            80,
            41,
            lead(Wave::Soft),
            pluck(Wave::Triangle),
            bass(Wave::Triangle),
            pad(Wave::Soft),
            {},
            {0, 1, 2, 3},
            1};
    const std::string a = "3__21_v5_|6___5_4_|4_3_2_1_|2_______";
    const std::string b = "4_5_6___|^1___6_5_|2_4_6_5_|5___3_2_";
    p.sections = {
        {"1 6 4 5", "", false, "R_______", "1_5_8_5_", true, "x...............", "", "", false,
         false},
        {"1 6 4 5", a, false, "R___F___", "1_5_8_5_", true, "x.......x.......", "",
         "....x.......x..."},
        {"4 1 2 5", b, true, "R___F___", "1_3_5_3_", true, "x.......x.......", "",
         "....x.......x..."},
        {"1 6 4 5", a, true, "R___F___", "1_5_8_5_", true, "x.......x.......", "",
         "..x...x...x...x."},
    };
    p.lead_vol = 36;
    p.pad_vol = 20;
    p.hat_vol = 14;
    p.kick_vol = 40;
    return p;
}

// Instructions, match and scores: E minor, 150 bpm, four on the floor, a galloping bass.
Piece story() {
    Piece p{"KESTREMstory",
            "Kestrem - Story",
            64,
            Mode::Minor,
            6,
            150,
            40,
            lead(Wave::Pulse),
            pluck(Wave::Square),
            bass(Wave::Saw),
            pad(Wave::Soft),
            {},
            {0, 1, 2, 3, 4, 5, 6},
            1};
    const std::string a = "5_5_^1_7_|6_5_3___|5_5_^1_^2_|^3___^2_7_";
    const std::string b = "^1___7_6_|5___3___|6_5_6_^1_|^2___#7___";
    p.sections = {
        {"1 6 3 7", "", false, "RORORORO", "", true, kFour, kBackbeat, kEighthHats, true},
        {"1 6 3 7", a, false, "RORORORO", "", true, kFour, kBackbeat, kEighthHats, false, true},
        {"1 6 3 7", a, true, "RORORORO", "1358531813585318", true, kFour, kBackbeat, kEighthHats,
         true},
        {"4 1 6 5M", b, false, "RRRORRRO", "1_3_5_8_", true, kFour, kBackbeat, kEighthHats},
        {"4 1 6 5M", b, true, "RRRORRRO", "1358531813585318", true, kFour, kBackbeat, kEighthHats,
         true},
        {"6 7 1 1", "", false, "RORORORO", "1358531813585318", true, kFour, kBackbeat,
         "xxxxxxxxxxxxxxxx", false, true},
        {"1 6 3 7", a, true, "RORORORO", "1_5_8_5_", true, kFour, kBackbeat, kEighthHats, true},
    };
    return p;
}

// Match won: a C major fanfare that rises to the octave and holds the last chord, then ends.
Piece finish_jingle() {
    Piece p{"KESTREMfinishjingle",
            "Kestrem - Finish",
            60,
            Mode::Major,
            6,
            140,
            36,
            lead(Wave::Saw),
            pluck(Wave::Square),
            bass(Wave::Saw),
            pad(Wave::Organ),
            {},
            {0},
            0,
            true};
    p.sections = {{"1 1 4 5 1 1", "1_3_5_^1_|^1_6_^2_7_|^1_______", true, "R_R_O_R_", "", true,
                   kFour, "", kOffHats, false, true, 3}};
    return p;
}

} // namespace

std::vector<ModuleFile> make_soundtrack() {
    std::vector<ModuleFile> files;
    for (const Piece &p : {calm(), story(), finish_jingle()})
        files.push_back({p.file, encode_xm(compose(p))});
    return files;
}

} // namespace assetgen
