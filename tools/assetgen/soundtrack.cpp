// The game's soundtrack. Every piece is written for the way the game plays it: one channel at
// 4 kHz, so bass and middle carry everything, tunes sit between G3 and C6, and the hats are
// dull noise rather than sizzle. Tunes take eighth-note pickups and syncopations, and a section
// that comes back comes back with its tune changed.
#include "soundtrack.h"

#include "composer.h"

namespace {

// These values fill ToneDesign by position, so reordering its small integer fields would change
// every voice without a compile error. FastTracker II takes the fadeout off 32768 on each tick
// after key-off: 0x300 is 768, so a released note fades in about 43 ticks. The sweep of 0x40
// brings the vibrato in over 64 ticks.
ToneDesign lead(Wave w) {
    return {w, lead_envelope(), 0x300, 0x40, 3, 0x18};
}
// 0x400 is 1024, so a released note is gone after 32 ticks. A depth of 0 means no vibrato,
// whatever the sweep and rate.
ToneDesign pluck(Wave w) {
    return {w, pluck_envelope(), 0x400, 0, 0, 0};
}
// Same release as the pluck; only the envelope sets the two apart.
ToneDesign bass(Wave w) {
    return {w, bass_envelope(), 0x400, 0, 0, 0};
}
// 0x180 is 384, a fade of about 85 ticks and twice as long as the lead's, so a released chord
// lingers under the next one. The vibrato takes 128 ticks to arrive and turns at half the lead's
// rate.
ToneDesign pad(Wave w) {
    return {w, pad_envelope(), 0x180, 0x80, 2, 0x0C};
}

// Drum strings are 16 characters long, one for each sixteenth of a 4/4 bar. The hits here are at
// 0, 4, 8 and 12, which are the four beats.
const char *const FOUR = "x...x...x...x...";
// Hits at 4 and 12, beats two and four.
const char *const BACKBEAT = "....x.......x...";
const char *const EIGHTH_HATS = "x.x.x.x.x.x.x.x.";
// Hits at 2, 6, 10 and 14, halfway between those of FOUR.
const char *const OFF_HATS = "..x...x...x...x.";

// Title menu: F major, 80 bpm, the tune from the first beat (the menu restarts it on every
// visit), then A' B A'' looping from A'; soft pulse, no snare.
Piece calm() {
    // Piece is filled by position too. The empty braces stand for the sections, assigned below;
    // the list after them is the playing order, as indexes into those sections, and must stay
    // within their count. The last number is the place in that order where the loop begins: with
    // 1, section 0 is heard once.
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
    // Each bar between the | marks holds eight eighth-note steps. A digit is a scale degree and _
    // lengthens the note before it; ^ and v move the next digit up or down an octave and take no
    // step of their own. So 3__21_v5_ counts as 3, _, _, 2, 1, _, v5, _, which is eight.
    const std::string a1 = "3__21_v5_|v6__v71_3_|4_321_v6_|v7__12___";
    const std::string a2 = "1_35_31_|6_5_3__2|4__34_6_|5__32__.";
    const std::string b = "4_56___5|^1__65_3_|2_4_6_54|5__43_2_";
    // The last note, v7, is E, a note of the closing C chord, and it leads back to the F chord
    // that opens section 1.
    const std::string a3 = "3__21_35|6__56_^1_|^1_64__32|1__2v7___";
    // Four chords, one for each bar of the tune: 1 6 4 5 in F is F, Dm, Bb, C. The empty string
    // between the kick and hat patterns is the snare's. The kick grows from one hit a bar to two,
    // then three.
    p.sections = {
        {"1 6 4 5", a1, false, "R_______", "1_5_8_5_", true, "x...............", "",
         "....x.......x..."},
        {"1 6 4 5", a2, false, "R___F___", "1_5_8_5_", true, "x.......x.......", "",
         "..x...x...x...x."},
        {"4 1 2 5", b, true, "R___F___", "1_3_5_3_", true, "x.......x..x....", "",
         "X.x.x.x.X.x.x.x."},
        {"1 6 4 5", a3, true, "R___F__F", "1_5_8_5_", true, "x.......x...x...", "",
         "..x...x...x.x.X."},
    };
    // XM volumes run from 0 to 64, so the kick below is at full level and the hats at about a
    // third of it.
    p.lead_vol = 46;
    p.harmony_vol = 32;
    p.pad_vol = 60;
    p.arp_vol = 26;
    p.hat_vol = 22;
    p.kick_vol = 64;
    p.pad_octave = -1;
    return p;
}

// Instructions, match and scores: E minor, 150 bpm, four on the floor, a galloping bass. The
// tune calls with a syncopated phrase and answers; every return of a section changes it.
Piece story() {
    // Section 0 has no tune and serves as an introduction: the loop returns to 1, where the tune
    // enters.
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
    // The first bar counts 5, _, 5, ^1, _, 7, _, 5: the ^1 comes on step 3, between beats, and is
    // held across the third beat, which gives the syncopation.
    const std::string a1 = "5_5^1_7_5|6_5_3___|5_5^1_^2__|^3__^2_7__";
    const std::string a2 = "5_5^1_7_5|6_5_3_45|5_5^1_^2__|^3_^2^1_7__";
    const std::string a3 = "^1_7^1_5_3|4_3_1__5|5_5^1_^2^3_|^3__^2_7_.";
    // The minor scale's own seventh is D; # raises it to D sharp, the third of the B major chord
    // under this last bar.
    const std::string b1 = "^1__76_4_|5__3_1_.|6_56_^1__|^2__#7____";
    const std::string b2 = "^1_7^1_6_4|5___3_1_|6_56_^1^2_|^2__#7_^2__";
    // The M in 5M makes the fifth chord major where the minor scale would give B minor. Tunes over
    // it need #7 rather than 7, or the two thirds clash. Section 5 drops the tune for four bars
    // before the last return.
    p.sections = {
        {"1 6 3 7", "", false, "RORORORO", "", true, FOUR, "", EIGHTH_HATS, true},
        {"1 6 3 7", a1, false, "RORORORO", "", true, FOUR, BACKBEAT, "X.x.X.x.X.x.X.x.", false,
         true},
        {"1 6 3 7", a2, true, "RORORORO", "1358531813585318", true, "x...x...x...x.x.",
         "....x.......x..x", "X.x.X.xxX.x.X.x.", true},
        {"4 1 6 5M", b1, false, "RRRORRRO", "1_3_5_8_", true, "x..x..x.x...x...", BACKBEAT,
         "x.X.x.X.x.X.x.X."},
        {"4 1 6 5M", b2, true, "RRRORRRO", "1358531813585318", true, "x..x..x.x..x..x.",
         "....x..x....x...", "XxxxXxxxXxxxXxxx", true},
        {"6 7 1 1", "", false, "RORORORO", "1358531813585318", true, "x.......x.......",
         "........x.......", "xxxxxxxxxxxxxxxx", false, true},
        {"1 6 3 7", a3, true, "RORORORO", "1_5_8_5_", true, FOUR, "....x.......x.x.",
         "X.xxX.x.X.xxX.x.", true},
    };
    return p;
}

// Match won: a C major fanfare that rises to the octave and holds the last chord, then ends.
Piece finish_jingle() {
    // The one piece here that gives a value after the loop position, and the one that ends instead
    // of looping.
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
    // Six chords share three bars, half a bar each: in the second bar ^1 and 6 belong to the F
    // chord, ^2 and 7 to the G chord. The closing 3 matches the tune's three bars, where the other
    // tunes have four, so change them together.
    p.sections = {{"1 1 4 5 1 1", "1_3_5_^1_|^1_6_^2_7_|^1_______", true, "R_R_O_R_", "", true,
                   FOUR, "", OFF_HATS, false, true, 3}};
    p.pad_vol = 56;
    p.harmony_vol = 56;
    p.lead_vol = 58;
    return p;
}

// story() comes earlier and spells out these hats and the ARP16 figure as literals, so a change to
// the constants does not reach it.
const char *const SIXTEENTH_HATS = "xxxxxxxxxxxxxxxx";
// Ghost notes after the backbeat, so a section that comes back does not repeat its drums.
const char *const GHOST_BACKBEAT = "....x..o....x.o.";
// The figure 1 3 5 8 5 3 1 8 given twice, so it starts again at each half bar. With 16 characters
// its steps are sixteenths, against the eighths of an eight-character pattern such as 1_5_8_5_.
const char *const ARP16 = "1358531813585318";

// Title: D major, 120 bpm, a march. Intro, then A (D A Bm G) and B (G D G A), each twice.
Piece title() {
    // The loop position of 1 leaves the tuneless introduction, section 0, out of the repeats.
    Piece p{"KESTREMtitle",
            "Kestrem - Title",
            62,
            Mode::Major,
            6,
            120,
            38,
            lead(Wave::Saw),
            pluck(Wave::Pulse),
            bass(Wave::Saw),
            pad(Wave::Organ),
            {},
            {0, 1, 2, 3, 4},
            1};
    const std::string a1 = "1_3_5__5|5_4_3_2_|3_2_1_v6_|2__31___";
    // The varied first bar brings the 5 in on step 3 instead of step 4, ahead of the third beat.
    const std::string a2 = "1_35___5|5_4_32_1|3_2_1_v6v7|2__31___";
    const std::string b1 = "4_5_6_5_|3__21___|6_5_4_6_|5___.__5";
    // b1 ends with a 5 on its last eighth as a pickup into this tune; here the 5 is held through
    // the whole bar instead, up to the loop.
    const std::string b2 = "4_56_5_4|3__21___|6_54_6_5|5_______";
    // Hits at 0, 6 and 8: the first beat, then a short step into the third.
    const char *kick = "x.....x.x.......";
    p.sections = {
        {"1 5 6 4", "", false, "R_R_F_R_", "1_5_8_5_", true, kick, BACKBEAT, EIGHTH_HATS, false,
         true},
        {"1 5 6 4", a1, false, "R_R_F_R_", "", true, kick, BACKBEAT, EIGHTH_HATS},
        {"1 5 6 4", a2, true, "R_R_F_R_", "1_5_8_5_", true, kick, BACKBEAT, EIGHTH_HATS, true},
        {"4 1 4 5", b1, false, "R_O_R_O_", "1_3_5_3_", true, kick, GHOST_BACKBEAT, EIGHTH_HATS},
        {"4 1 4 5", b2, true, "R_O_R_O_", "1_5_8_5_", true, kick, BACKBEAT, SIXTEENTH_HATS, true},
    };
    return p;
}

// Stage select: G mixolydian, 132 bpm, a bouncy shuffle over G F C G, with a minor-tinged B.
Piece select_stage() {
    // In mixolydian the plain 7 is already the lowered seventh, F in this key, so the F chord and
    // its notes need no flat sign. The piece opens with its tune, so the loop takes in the whole
    // order.
    Piece p{"KESTREMselectstage",
            "Kestrem - Select",
            67,
            Mode::Mixolydian,
            6,
            132,
            43,
            lead(Wave::Square),
            pluck(Wave::Pulse),
            bass(Wave::Square),
            pad(Wave::Soft),
            {},
            {0, 1, 2, 3, 4},
            0};
    const std::string a1 = "1_1_3_5_|7_6_5_4_|3_4_5_4_|3__21___";
    const std::string a2 = "1_13_5_5|7_6_54_3|3_4_5_4_|3___1___";
    const std::string a3 = "1_1_3_5_|7_65_4__|3_45_4_3|3___1___";
    // The last eighth is a pickup: 5, D, leads to the 1, G, that opens a3. b2 leaves that step
    // empty.
    const std::string b1 = "6_5_6_^1_|^1_7_6_5_|7__6_4__|5___.__5";
    const std::string b2 = "6_56_^1__|^1_76_5__|7__6_4__|5___.___";
    const char *kick = "x.....x...x.....";
    // The two B sections are split by a third A, so the order runs A, A, B, A, B. In G, 6 4 7 1 is
    // Em, C, F, G.
    p.sections = {
        {"1 7 4 1", a1, false, "R__R__F_", "", true, kick, BACKBEAT, OFF_HATS, false, true},
        {"1 7 4 1", a2, true, "R__R__F_", "1_3_5_8_", true, kick, BACKBEAT, OFF_HATS},
        {"6 4 7 1", b1, false, "R__R__O_", "1_3_5_8_", true, kick, BACKBEAT, EIGHTH_HATS},
        {"1 7 4 1", a3, false, "R__R__F_", "8_5_3_5_", true, kick, GHOST_BACKBEAT, OFF_HATS},
        {"6 4 7 1", b2, true, "R__R__O_", "1_3_5_8_", true, kick, BACKBEAT, EIGHTH_HATS, true},
    };
    return p;
}

// Level 1: C major, 128 bpm, bright and plain: C Em F G, then Am F C G.
Piece level1() {
    // Section 0 is the introduction and is left out of the loop.
    Piece p{"KESTREMlevel1",
            "Kestrem - Level 1",
            60,
            Mode::Major,
            6,
            128,
            36,
            lead(Wave::Pulse),
            pluck(Wave::Triangle),
            bass(Wave::Square),
            pad(Wave::Soft),
            {},
            {0, 1, 2, 3, 4},
            1};
    // The pickup 5 in the last bar, G, leads up to the ^1 that starts b1. a2 holds its 2 there
    // instead.
    const std::string a1 = "5_3_5_^1_|7__65___|6_5_4_6_|5___2__5";
    const std::string a2 = "5_35_^1__|7__65___|6_54_6_5|5___2___";
    const std::string b1 = "^1_^1_7_6_|6__54___|5_3_1_3_|2___v7___";
    const std::string b2 = "^1_^17_6__|6__54___|5_31_3_2|2___v7___";
    // After the introduction A and B alternate, each coming back once with its second tune.
    p.sections = {
        {"1 3 4 5", "", false, "R_O_R_O_", "1_5_8_5_", true, FOUR, BACKBEAT, OFF_HATS, false, true},
        {"1 3 4 5", a1, false, "R_O_R_O_", "", true, FOUR, BACKBEAT, OFF_HATS},
        {"6 4 1 5", b1, false, "R_O_R_O_", "1_3_5_3_", true, FOUR, BACKBEAT, EIGHTH_HATS},
        {"1 3 4 5", a2, true, "R_O_R_O_", "1_5_8_5_", true, FOUR, GHOST_BACKBEAT, OFF_HATS},
        {"6 4 1 5", b2, true, "R_O_R_O_", "1_3_5_3_", true, FOUR, BACKBEAT, EIGHTH_HATS, true},
    };
    return p;
}

// Level 2: A dorian, 140 bpm, a funky vamp on Am D G D; B climbs C D Em Am.
Piece level2() {
    // The dorian sixth is F sharp, which makes the plain 4 chord D major with no M. The second
    // pitch number, 40, is E, 17 semitones below 57; in the other pieces the two numbers are 24
    // apart, so do not work one out from the other.
    Piece p{"KESTREMlevel2",
            "Kestrem - Level 2",
            57,
            Mode::Dorian,
            6,
            140,
            40,
            lead(Wave::Square),
            pluck(Wave::Pulse),
            bass(Wave::Saw),
            pad(Wave::Organ),
            {},
            {0, 1, 2, 3, 4},
            0};
    const std::string a1 = "5_^1_7_5_|6__54___|5_7_^2_7_|6___.__5";
    const std::string a2 = "5_^17_5__|6__54___|5_7^2_7__|6___.___";
    const std::string b1 = "^3_^2_^1_7_|6__7^1___|7_5_7_^2_|^1_______";
    const std::string b2 = "^3_^2^1_7__|6__7^1___|7_57_^2__|^1_______";
    const char *kick = "x..x......x.....";
    const char *snare = "....x..x....x...";
    // Keeps the three x hits of the plain snare, at 4, 7 and 12, and adds an o at 9 and 15.
    const char *GHOST_SNARE2 = "....x..x.o..x..o";
    // The last section has no tune, so the vamp runs alone for four bars before the order goes
    // back to section 0.
    p.sections = {
        {"1 4 7 4", a1, false, "R..RO.R.", "", true, kick, snare, SIXTEENTH_HATS, false, true},
        {"1 4 7 4", a2, true, "R..RO.R.", "1.5.8.5.", true, kick, snare, SIXTEENTH_HATS},
        {"3 4 5 1", b1, false, "R..RO.R.", "1.3.5.8.", true, kick, GHOST_SNARE2, SIXTEENTH_HATS},
        {"3 4 5 1", b2, true, "R..RO.R.", ARP16, true, kick, snare, SIXTEENTH_HATS, true},
        {"1 4 7 4", "", false, "R..RO.R.", ARP16, true, kick, snare, OFF_HATS, true},
    };
    p.pad_vol = 40;
    return p;
}

// Level 3: B flat major, 116 bpm, relaxed: Bb Gm Cm F, then Eb F Dm Gm.
Piece level3() {
    // There is no introduction: the loop position of 0 repeats the whole order, A B A B.
    Piece p{"KESTREMlevel3",
            "Kestrem - Level 3",
            58,
            Mode::Major,
            6,
            116,
            34,
            lead(Wave::Soft),
            pluck(Wave::Organ),
            bass(Wave::Triangle),
            pad(Wave::Saw),
            {},
            {0, 1, 2, 3},
            0};
    // The last bar leans on 3, D, which is outside the F chord, and settles on 2, C, which is in
    // it. The 4 on the last eighth is the pickup to b1, which starts on the same note.
    const std::string a1 = "3_2_1_2_|3__45___|4_3_2_4_|3___2__4";
    const std::string a2 = "3_21_2__|3__45___|4_32_4__|3___2___";
    const std::string b1 = "4_5_6_5_|5__67___|6_5_3_5_|6___5___";
    const std::string b2 = "4_56_5__|5__67___|6_53_5__|6___5___";
    const char *kick = "x.......x.x.....";
    p.sections = {
        {"1 6 2 5", a1, false, "R___F_R_", "1_3_5_3_", true, kick, BACKBEAT, OFF_HATS, false, true},
        {"4 5 3 6", b1, false, "R___F_R_", "1_5_8_5_", true, kick, BACKBEAT, EIGHTH_HATS},
        {"1 6 2 5", a2, true, "R___F_R_", "1_3_5_3_", true, kick, BACKBEAT, OFF_HATS},
        {"4 5 3 6", b2, true, "R___F_R_", "1_5_8_5_", true, kick, BACKBEAT, EIGHTH_HATS, true},
    };
    // This pad is a saw, whose overtones fall off at 1/k rather than the 1/k^2 of Soft, so at the
    // same volume it would cover more of the tune than a soft pad.
    p.pad_vol = 36;
    p.lead_vol = 58;
    return p;
}

// Level 4: B minor, 136 bpm, tense: the falling Bm A G F# line, answered by G D Em F#.
Piece level4() {
    Piece p{"KESTREMlevel4",
            "Kestrem - Level 4",
            59,
            Mode::Minor,
            6,
            136,
            35,
            lead(Wave::Saw),
            pluck(Wave::Square),
            bass(Wave::Pulse),
            pad(Wave::Soft),
            {},
            {0, 1, 2, 3, 4},
            1};
    // The last bar sits on the F sharp major chord, so it uses #7, A sharp, the chord's third; the
    // A chord in the second bar keeps the scale's plain A.
    const std::string a1 = "5_^1_5_3_|4_5_43_2|3_2_1_3_|#7___2___";
    const std::string a2 = "5_^15_3__|4_5_43_2|3_21_3__|#7___2___";
    const std::string b1 = "^1_7_6_5_|3__45___|4_5_6_4_|#7_______";
    const std::string b2 = "^1_76_5__|3__45___|4_56_4__|#7_______";
    // The bass stays on R through the A sections and alternates R and O in the B sections. The
    // introduction has the kick but no snare.
    p.sections = {
        {"1 7 6 5M", "", false, "RRRRRRRR", ARP16, true, FOUR, "", OFF_HATS, false, true},
        {"1 7 6 5M", a1, false, "RRRRRRRR", "", true, FOUR, BACKBEAT, OFF_HATS},
        {"1 7 6 5M", a2, true, "RRRRRRRR", ARP16, true, FOUR, BACKBEAT, EIGHTH_HATS},
        {"6 3 4 5M", b1, false, "RORORORO", "1_3_5_8_", true, FOUR, GHOST_BACKBEAT, EIGHTH_HATS},
        {"6 3 4 5M", b2, true, "RORORORO", ARP16, true, FOUR, BACKBEAT, SIXTEENTH_HATS, true},
    };
    p.pad_vol = 40;
    return p;
}

// Level 5: D mixolydian, 144 bpm, rock: D C G D, then G Am C A back home.
Piece level5() {
    // Mixolydian has C natural in this key, so the plain 5 chord is A minor and 5M is A major. The
    // B sections use both: 4 5 7 5M is G, Am, C, A.
    Piece p{"KESTREMlevel5",
            "Kestrem - Level 5",
            62,
            Mode::Mixolydian,
            6,
            144,
            38,
            lead(Wave::Pulse),
            pluck(Wave::Saw),
            bass(Wave::Square),
            pad(Wave::Organ),
            {},
            {0, 1, 2, 3, 4},
            0};
    const std::string a1 = "5_6_5_3_|7___6_5_|4_5_6_4_|3___1___";
    const std::string a2 = "5_6_5_3_|7__66_5_|4_5_6_4_|3__21___";
    const std::string a3 = "5_65_3__|7___6_5_|4_56_4__|3___1___";
    // Over the closing A major chord the tune takes 5 and 2, A and E, and stays off the third, so
    // no raised 7 is needed.
    const std::string b1 = "^1___7_6_|5__67___|4_5_6_7_|5___2___";
    const std::string b2 = "^1__76_5_|5__67___|4_56_7__|5___2___";
    // The half-bar figure x.x...x. played twice; it leaves steps 4 and 12 free for the snare.
    const char *kick = "x.x...x.x.x...x.";
    p.sections = {
        {"1 7 4 1", a1, false, "R_RRO_R_", "", true, kick, BACKBEAT, EIGHTH_HATS, false, true},
        {"1 7 4 1", a2, false, "R_RRO_R_", "1_5_8_5_", true, kick, BACKBEAT, EIGHTH_HATS},
        {"4 5 7 5M", b1, false, "R_RRO_R_", "1_3_5_3_", true, kick, GHOST_BACKBEAT, EIGHTH_HATS},
        {"1 7 4 1", a3, true, "R_RRO_R_", ARP16, true, kick, BACKBEAT, SIXTEENTH_HATS},
        {"4 5 7 5M", b2, true, "R_RRO_R_", ARP16, true, kick, BACKBEAT, SIXTEENTH_HATS, true},
    };
    return p;
}

// Boss 1: C minor, 160 bpm, a hammering sixteenth bass under Cm Ab Bb G; B leans on Fm.
Piece boss1() {
    // Six sections, the first without a tune and outside the loop.
    Piece p{"KESTREMboss1",
            "Kestrem - Boss 1",
            60,
            Mode::Minor,
            6,
            160,
            36,
            lead(Wave::Saw),
            pluck(Wave::Square),
            bass(Wave::Saw),
            pad(Wave::Soft),
            {},
            {0, 1, 2, 3, 4, 5},
            1};
    const std::string a1 = "1_^1_7_5_|6_5_6_^1_|7_6_54_3|5___#7___";
    const std::string a2 = "1_^17_5__|6_56_^1__|7_6_54_3|5___#7___";
    const std::string b1 = "4_4_6_4_|3__21___|6_5_4_3_|2___#7___";
    const std::string b2 = "4_46_4__|3__21___|6_54_3__|2___#7___";
    // Sixteen characters make this a sixteenth-note line, about 94 ms a step at 160 bpm. The O
    // steps are 2, 6, 10 and 14, so they mark the offbeats.
    const char *bassline = "RRORRRORRRORRROR";
    // Hits at 0, 3, 6, 8, 11 and 14: groups of three, three and two in each half bar, clear of the
    // snare's 4 and 12.
    const char *kick = "x..x..x.x..x..x.";
    // The last section drops the tune as the first does, but with the arpeggio and a plain
    // four-beat kick; the loop then goes on to section 1, where the tune starts again.
    p.sections = {
        {"1 6 7 5M", "", false, bassline, "", true, kick, BACKBEAT, SIXTEENTH_HATS, false, true},
        {"1 6 7 5M", a1, false, bassline, "", true, kick, BACKBEAT, SIXTEENTH_HATS},
        {"1 6 7 5M", a2, true, bassline, ARP16, true, kick, BACKBEAT, SIXTEENTH_HATS, true},
        {"4 1 4 5M", b1, false, bassline, "1_3_5_8_", true, kick, GHOST_BACKBEAT, SIXTEENTH_HATS},
        {"4 1 4 5M", b2, true, bassline, ARP16, true, kick, GHOST_BACKBEAT, SIXTEENTH_HATS, true},
        {"1 6 7 5M", "", false, bassline, ARP16, true, FOUR, BACKBEAT, EIGHTH_HATS, true, true},
    };
    return p;
}

// Boss 2: D minor, 150 bpm, a descending sequence over Dm C Bb C; B turns to the dominant.
Piece boss2() {
    Piece p{"KESTREMboss2",
            "Kestrem - Boss 2",
            62,
            Mode::Minor,
            6,
            150,
            38,
            lead(Wave::Square),
            pluck(Wave::Saw),
            bass(Wave::Pulse),
            pad(Wave::Organ),
            {},
            {0, 1, 2, 3, 4, 5},
            0};
    // The bars begin on 5, 4, 3 and 2, one degree lower each time. The last bar is over the C
    // chord, so its seventh is the plain C.
    const std::string a1 = "5___4_3_|4___3_2_|3___2_1_|2___v7___";
    const std::string a2 = "5__45_3_|4__34_2_|3___2_1_|2___v7___";
    const std::string a3 = "5___4_3_|4___3_2_|3__23_1_|2__1v7___";
    // Over the A major chords of bars two and four the seventh becomes #7, C sharp. Swapping
    // chords between the A and B sections would mean changing these sevenths too.
    const std::string b1 = "^1_7_6_4_|5___#7___|^1___5___|#7___^2___";
    const std::string b2 = "^1_76_4__|5___#7___|^1__75___|#7___^2___";
    const std::string b3 = "^1_7_6_4_|5__6#7___|^1___5___|#7__^1^2___";
    const char *kick = "x...x.x.x...x.x.";
    // The order is A A B B A B, so each tune has a third form. The loop starts at 0, on the tune.
    p.sections = {
        {"1 7 6 7", a1, false, "ROROROLO", "", true, kick, BACKBEAT, EIGHTH_HATS, false, true},
        {"1 7 6 7", a2, true, "ROROROLO", "1_5_8_5_", true, kick, BACKBEAT, EIGHTH_HATS},
        {"4 5M 1 5M", b1, false, "ROROROLO", ARP16, true, kick, BACKBEAT, SIXTEENTH_HATS},
        {"4 5M 1 5M", b2, true, "ROROROLO", ARP16, true, kick, BACKBEAT, SIXTEENTH_HATS, true},
        {"1 7 6 7", a3, true, "ROROROLO", ARP16, true, kick, GHOST_BACKBEAT, EIGHTH_HATS, false,
         true},
        {"4 5M 1 5M", b3, true, "ROROROLO", "1_3_5_8_", true, kick, GHOST_BACKBEAT, SIXTEENTH_HATS,
         true},
    };
    return p;
}

// Boss 3: G minor, 170 bpm, menacing: the Neapolitan Ab major grinds against G minor.
Piece boss3() {
    Piece p{"KESTREMboss3",
            "Kestrem - Boss 3",
            67,
            Mode::Minor,
            6,
            170,
            43,
            lead(Wave::Pulse),
            pluck(Wave::Square),
            bass(Wave::Saw),
            pad(Wave::Saw),
            {},
            {0, 1, 2, 3, 4, 5},
            1};
    // The scale's second degree is A; b lowers it to A flat, the root of the b2 chord in that bar.
    // The G that follows it lies a semitone under that root, which is the clash the section rests
    // on.
    const std::string a1 = "1_1_5_3_|b2___1___|3_4_53_2|#7___5___";
    const std::string a2 = "1_15_3__|b2___1___|3_45_3__|#7___5___";
    const std::string a3 = "1_1_5_3_|b2___1__5|3_4_5_3_|#7__15___";
    const std::string b1 = "^1_7_6_5_|4_3_4_6_|5__43___|#7___2___";
    const std::string b2 = "^1_76_5__|4_34_6__|5__43___|#7___2___";
    // One unbroken note value, about 88 ms a step at 170 bpm, with none of the O steps of the
    // first boss.
    const char *bassline = "RRRRRRRRRRRRRRRR";
    // The first section holds back the snare and the tune; the loop leaves it out.
    p.sections = {
        {"1 b2 1 5M", "", false, bassline, "", true, FOUR, "", SIXTEENTH_HATS, false, true},
        {"1 b2 1 5M", a1, false, bassline, "", true, FOUR, BACKBEAT, SIXTEENTH_HATS},
        {"1 b2 1 5M", a2, true, bassline, ARP16, true, FOUR, GHOST_BACKBEAT, SIXTEENTH_HATS},
        {"6 4 6 5M", b1, false, bassline, "1_3_5_8_", true, FOUR, BACKBEAT, EIGHTH_HATS},
        {"6 4 6 5M", b2, true, bassline, ARP16, true, FOUR, BACKBEAT, SIXTEENTH_HATS, true},
        {"1 b2 1 5M", a3, true, bassline, ARP16, true, FOUR, BACKBEAT, EIGHTH_HATS, true, true},
    };
    // The lowest pad volume set in these pieces, for a saw pad under sixteenth-note bass.
    p.pad_vol = 26;
    return p;
}

// Boss 4, the last: E phrygian colour at 176 bpm, Em against F major, then C D Em B.
Piece boss4() {
    // The mode stays minor; the phrygian F natural comes from the b2 written in the chords and
    // tunes, not from the scale.
    Piece p{"KESTREMboss4",
            "Kestrem - Boss 4",
            64,
            Mode::Minor,
            6,
            176,
            40,
            lead(Wave::Saw),
            pluck(Wave::Pulse),
            bass(Wave::Square),
            pad(Wave::Organ),
            {},
            {0, 1, 2, 3, 4, 5},
            0};
    // Signs can be combined: ^b2 is the lowered second an octave up and still takes one step, so
    // ^b2___^1___ is eight steps.
    const std::string a1 = "5_3_5_^1_|^b2___^1___|7_6_5_3_|4_3_b2___";
    const std::string a2 = "5_35_^1__|^b2___^1___|7_65_3__|4_3_b2___";
    const std::string a3 = "5_3_5_^1_|^b2___^1___|7_65_3_5|4_3b2____";
    // The B tunes use the plain 2, F sharp, because the D and B major chords under it contain that
    // note.
    const std::string b1 = "3___6___|7__6^2___|^3___^1___|#7___^2___";
    const std::string b2 = "3__56___|7__6^2___|^3__^2^1___|#7___^2___";
    const char *kick = "x.x.x.x.x.x.x.x.";
    // Section 4 leaves the tune out and thins the kick from eight hits a bar to four before the
    // last A.
    p.sections = {
        {"1 b2 1 b2", a1, false, "RORORORO", "", true, kick, BACKBEAT, SIXTEENTH_HATS, false, true},
        {"1 b2 1 b2", a2, true, "RORORORO", ARP16, true, kick, BACKBEAT, SIXTEENTH_HATS},
        {"6 7 1 5M", b1, false, "RRRRRRRR", "1_3_5_8_", true, kick, GHOST_BACKBEAT, SIXTEENTH_HATS},
        {"6 7 1 5M", b2, true, "RRRRRRRR", ARP16, true, kick, BACKBEAT, SIXTEENTH_HATS, true},
        {"1 b2 1 b2", "", false, "RORORORO", ARP16, true, FOUR, BACKBEAT, EIGHTH_HATS},
        {"1 b2 1 b2", a3, true, "RORORORO", ARP16, true, kick, BACKBEAT, SIXTEENTH_HATS, true,
         true},
    };
    return p;
}

} // namespace

std::vector<ModuleFile> make_soundtrack() {
    std::vector<ModuleFile> files;
    // The braced list lives for the whole loop, so all 14 pieces are built before the first is
    // encoded, and the reference stays valid.
    for (const Piece &p :
         {boss1(), boss2(), boss3(), boss4(), calm(), finish_jingle(), level1(), level2(), level3(),
          level4(), level5(), select_stage(), story(), title()})
        files.push_back({p.file, encode_xm(compose(p))});
    return files;
}
