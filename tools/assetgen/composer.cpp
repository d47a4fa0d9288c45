/*
 * Turns a Piece, whose chords, tunes, figures and drum grids are short strings, into an XmModule.
 * compose has a SectionWriter fill one pattern per section, copies the playing order, marks the
 * end if the piece has one, and only then builds the instruments, because their sample ranges come
 * from the finished patterns. Inside a section the chords are parsed first, since harmony, figures
 * and pad all look them up by row. Malformed text ends the program with a message naming the
 * piece.
 */
#include "composer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// PAD takes three channels, 4 to 6, one per chord tone, so KICK is 7 and CHANNELS is 10. Loops
// from LEAD up to KICK rely on every sustained voice coming before the drums.
enum Channel { LEAD, HARMONY, ARP, BASS, PAD, KICK = PAD + 3, SNARE, HAT, CHANNELS };
// Numbering starts at 1 because 0 in an XM cell means no instrument. compose must push the
// instruments in exactly this order.
enum Instrument {
    LEAD_INS = 1,
    ARP_INS,
    BASS_INS,
    PAD_INS,
    KICK_INS,
    SNARE_INS,
    HAT_INS,
    CYMBAL_INS
};

constexpr int ROWS_PER_BAR = 16, ROWS_PER_BEAT = 4;
constexpr int DOWNBEAT_ACCENT = 8, OFFBEAT_EASE = 6; // volume-column steps
constexpr int HARD_HIT = 10, GHOST_HIT = 24;

[[noreturn]] void fail(const std::string &piece, const std::string &why) {
    std::fprintf(stderr, "pellmarsh_assetgen: %s: %s\n", piece.c_str(), why.c_str());
    std::exit(1);
}

const int *scale_of(Mode m) {
    static const int major[] = {0, 2, 4, 5, 7, 9, 11};
    static const int minor[] = {0, 2, 3, 5, 7, 8, 10};
    static const int dorian[] = {0, 2, 3, 5, 7, 9, 10};
    static const int mixolydian[] = {0, 2, 4, 5, 7, 9, 10};
    switch (m) {
    case Mode::Major:
        return major;
    case Mode::Minor:
        return minor;
    case Mode::Dorian:
        return dorian;
    case Mode::Mixolydian:
        return mixolydian;
    }
    return major;
}

// Rounds towards minus infinity, where plain division rounds towards zero: floor_div(-1, 7) is -1,
// not 0. b must be positive.
int floor_div(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Semitones above the tonic of scale step `step` (0 = tonic, 7 = tonic an octave up).
int step_semitones(const int *scale, int step) {
    // In major, step 8 is 12 + 2 = 14, and step -1 is -12 + 11 = -1, the semitone below the tonic.
    return 12 * floor_div(step, 7) + scale[step - 7 * floor_div(step, 7)];
}

struct Chord {
    int root, third, fifth; // semitones: root above the tonic, third and fifth above the root
};

std::vector<Chord> parse_chords(const Piece &p, const std::string &text) {
    const int *scale = scale_of(p.mode);
    std::vector<Chord> chords;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '|') {
            ++i;
            continue;
        }
        bool flat = text[i] == 'b';
        if (flat)
            ++i;
        if (i >= text.size() || text[i] < '1' || text[i] > '7')
            fail(p.file, "bad chord in \"" + text + "\"");
        int step = text[i++] - '1';
        // Stacks every other scale step, so the mode decides the quality: "2" in major gives root
        // 2, third 5 - 2 = 3 and fifth 9 - 2 = 7, a minor chord.
        Chord c{step_semitones(scale, step),
                step_semitones(scale, step + 2) - step_semitones(scale, step),
                step_semitones(scale, step + 4) - step_semitones(scale, step)};
        // A flattened chord is major unless a suffix says otherwise: "b7" in major becomes root
        // 10, third 4, fifth 7.
        if (flat)
            c = {c.root - 1, 4, 7};
        // The suffix also forces a perfect fifth, so "7m" in major has fifth 7 where plain "7" has
        // the diminished 6.
        if (i < text.size() && (text[i] == 'M' || text[i] == 'm')) {
            c.third = text[i] == 'M' ? 4 : 3;
            c.fifth = 7;
            ++i;
        }
        chords.push_back(c);
    }
    return chords;
}

// degree counts seven steps to the octave and may be negative; it and accidental matter only for a
// Note.
struct Step {
    enum Kind { Note, Hold, Rest } kind;
    int degree = 0; // scale step
    int accidental = 0;
};

// Octave and accidental marks add up until the next digit uses them: "^^1" is degree 14 and "v7"
// is degree -1. A hold or rest does not clear them, so marks written before one still apply to the
// note after it.
std::vector<Step> parse_line(const Piece &p, const std::string &text) {
    std::vector<Step> steps;
    int octave = 0, accidental = 0;
    for (char ch : text) {
        if (ch == ' ' || ch == '|')
            continue;
        if (ch == '^' || ch == 'v') {
            octave += ch == '^' ? 1 : -1;
        } else if (ch == '#' || ch == 'b') {
            accidental += ch == '#' ? 1 : -1;
        } else if (ch >= '1' && ch <= '7') {
            steps.push_back({Step::Note, ch - '1' + 7 * octave, accidental});
            octave = accidental = 0;
        } else if (ch == '_') {
            steps.push_back({Step::Hold});
        } else if (ch == '.') {
            steps.push_back({Step::Rest});
        } else {
            fail(p.file, std::string("bad character '") + ch + "' in \"" + text + "\"");
        }
    }
    return steps;
}

// Places a pitch class in the octave starting at `low`.
int place(int midi, int low) {
    // The result lies in low to low + 11. With low 45, MIDI 67 becomes 55 and MIDI 40 becomes 52;
    // the extra + 12 keeps the remainder from going negative.
    return low + ((midi - low) % 12 + 12) % 12;
}

void put_note(XmPattern &pat, int row, int channel, int midi, int instrument, int volume) {
    // Keeps the XM note between 1 and 95, clear of 0, which means no note, and of KEY_OFF.
    if (midi < 12 || midi > 106)
        std::abort();
    XmCell &c = pat.at(row, channel);
    c.note = static_cast<uint8_t>(midi - 11); // XM note 49 is C-4, MIDI 60
    c.instrument = static_cast<uint8_t>(instrument);
    // Volume column values 0x10 to 0x50 set volumes 0 to 64, so callers must pass a volume in that
    // range.
    c.volume = static_cast<uint8_t>(0x10 + volume);
}

void put_off(XmPattern &pat, int row, int channel) {
    // Clears the whole cell first, so no instrument or volume stays beside the key-off.
    pat.at(row, channel) = XmCell{};
    pat.at(row, channel).note = KEY_OFF;
}

// Writes one section into one pattern. It keeps references to the piece and the section, so both
// must outlive it.
class SectionWriter {
  public:
    SectionWriter(const Piece &p, const Section &s)
        : piece(p), section(s), rows(s.bars * ROWS_PER_BAR), pattern(rows, CHANNELS),
          chords(parse_chords(p, s.chords)) {
        // The chords share the rows equally: two bars are 32 rows, so four chords get 8 rows each,
        // while three are refused.
        if (chords.empty() || rows % static_cast<int>(chords.size()))
            fail(p.file, "chords must divide the bars evenly: \"" + s.chords + "\"");
    }

    XmPattern write() {
        release_unused();
        if (!section.melody.empty()) {
            // melody and harmony both read tune_steps, so it must be filled and checked before
            // either runs.
            tune_steps = parse_line(piece, section.melody);
            if (tune_steps.empty() || rows % static_cast<int>(tune_steps.size()))
                fail(piece.file,
                     "melody steps must divide the bars evenly: \"" + section.melody + "\"");
            melody();
            if (section.harmony)
                harmony();
        }
        if (!section.bass.empty())
            figure(section.bass, BASS, BASS_INS, piece.bass_vol, piece.bass_low);
        if (!section.arp.empty())
            figure(section.arp, ARP, ARP_INS, piece.arp_vol, piece.tonic - 7);
        if (section.pad)
            pad();
        drums(section.kick, KICK, KICK_INS, piece.kick_vol);
        drums(section.snare, SNARE, SNARE_INS, piece.snare_vol);
        drums(section.hat, HAT, HAT_INS, piece.hat_vol);
        // Runs after the drums because it replaces their last four rows: kick and hat fall silent
        // and the snare climbs in steps of 6 up to snare_vol. With snare_vol 40 the hits are 22,
        // 28, 34 and 40.
        if (section.fill)
            for (int r = rows - 4; r < rows; ++r) {
                pattern.at(r, KICK) = {};
                pattern.at(r, HAT) = {};
                put_note(pattern, r, SNARE, 60, SNARE_INS,
                         piece.snare_vol - 18 + 6 * (r - rows + 4));
            }
        // Comes after the hat grid, because the cymbal shares the HAT channel and takes over its
        // first row.
        if (section.crash)
            put_note(pattern, 0, HAT, 60, CYMBAL_INS, piece.hat_vol + 16);
        return pattern;
    }

  private:
    // With 32 rows and four chords, row 9 gives 9 * 4 / 32 = 1, the second chord. It returns a
    // reference into chords because harmony compares addresses.
    const Chord &chord_at(int row) const {
        return chords[static_cast<size_t>(row * static_cast<int>(chords.size()) / rows)];
    }
    int tonic_of(const Chord &c) const { return piece.tonic + c.root; }

    // Louder on the downbeat, a little on the half bar, softer between the beats: the tune
    // leans on the metre instead of marching at one level.
    static int accented(int volume, int row) {
        // From volume 40, row 0 gives 48, row 8 gives 44, row 4 stays at 40 and row 5 drops to 34.
        int v = volume;
        if (row % ROWS_PER_BAR == 0)
            v += DOWNBEAT_ACCENT;
        else if (row % (ROWS_PER_BAR / 2) == 0)
            v += DOWNBEAT_ACCENT / 2;
        else if (row % ROWS_PER_BEAT)
            v -= OFFBEAT_EASE;
        return std::max(0, std::min(v, 64));
    }

    // The tune as MIDI notes, one per row: -1 where it rests, -2 before its first note when it
    // starts by holding on from the previous section.
    std::vector<int> tune() const {
        const std::vector<Step> &steps = tune_steps;
        const int per = rows / static_cast<int>(steps.size());
        const int *scale = scale_of(piece.mode);
        std::vector<int> midi(static_cast<size_t>(rows), -2);
        // A hold leaves this as it is, so it prolongs a note, a rest or the opening -2 alike. In
        // one bar, "1_._" gives the tonic on rows 0 to 7 and -1 on rows 8 to 15.
        int sounding = -2;
        for (int row = 0; row < rows; ++row) {
            if (row % per == 0) {
                const Step &st = steps[static_cast<size_t>(row / per)];
                if (st.kind == Step::Note)
                    sounding = piece.tonic + step_semitones(scale, st.degree) + st.accidental;
                else if (st.kind == Step::Rest)
                    sounding = -1;
            }
            midi[static_cast<size_t>(row)] = sounding;
        }
        return midi;
    }

    // tune() gives a repeated note and a held one the same numbers; this tells them apart, so that
    // a repeat is struck again.
    bool starts_note(int row) const {
        const int per = rows / static_cast<int>(tune_steps.size());
        return row % per == 0 && tune_steps[static_cast<size_t>(row / per)].kind == Step::Note;
    }

    void melody() {
        const std::vector<int> midi = tune();
        for (int row = 0; row < rows; ++row) {
            const int m = midi[static_cast<size_t>(row)];
            // A rest writes its key-off only on its first row, and on row 0 in case the previous
            // section's note still sounds. A -2 writes nothing, which lets that note ring on.
            if (starts_note(row))
                put_note(pattern, row, LEAD, m, LEAD_INS, accented(piece.lead_vol, row));
            else if (m == -1 && (row == 0 || midi[static_cast<size_t>(row - 1)] != -1))
                put_off(pattern, row, LEAD);
        }
    }

    // The nearest tone of the sounding chord (altered third included) a minor third to a major
    // sixth under the tune, chosen again whenever the tune or the chord moves: it agrees with
    // the accompaniment and never sits a semitone or a seventh from the tune.
    int harmony_note(int tune_note, const Chord &c) const {
        // Tune note 60 over a C major chord tries 57 and 56, which are not chord tones, and
        // settles on 55, the fifth.
        for (int below = 3; below <= 9; ++below) {
            const int h = tune_note - below;
            const int from_root = ((h - tonic_of(c)) % 12 + 12) % 12;
            if (from_root == 0 || from_root == c.third || from_root == c.fifth)
                return h;
        }
        return -1;
    }

    void harmony() {
        const std::vector<int> midi = tune();
        int held = -1;
        for (int row = 0; row < rows; ++row) {
            const int m = midi[static_cast<size_t>(row)];
            // Compares positions in the list rather than contents, so the same chord written twice
            // in a row counts as a move.
            const bool chord_moves = row == 0 || &chord_at(row) != &chord_at(row - 1);
            if (!starts_note(row) && !chord_moves)
                continue;
            // No harmony is chosen where the tune rests or is still held over from the previous
            // section.
            const int h = m >= 0 ? harmony_note(m, chord_at(row)) : -1;
            if (h < 0) {
                if (held != -1 || row == 0)
                    put_off(pattern, row, HARMONY);
            } else if (h != held || starts_note(row)) {
                // When only the chord moves and the same tone still fits, nothing is written and
                // the note keeps sounding; a new tune note always strikes.
                put_note(pattern, row, HARMONY, h, LEAD_INS, accented(piece.harmony_vol, row));
            }
            held = h;
        }
    }

    // A voice this section leaves out is released on its first row, so nothing the previous
    // section played drones on through it.
    void release_unused() {
        // Indexed by channel, so the entries must follow the order of Channel, with the pad listed
        // once for each of its three voices.
        const bool used[KICK] = {!section.melody.empty(),
                                 !section.melody.empty() && section.harmony,
                                 !section.arp.empty(),
                                 !section.bass.empty(),
                                 section.pad,
                                 section.pad,
                                 section.pad};
        for (int ch = LEAD; ch < KICK; ++ch)
            if (!used[ch])
                put_off(pattern, 0, ch);
    }

    // Repeats a one-bar pattern of chord tones through the section. Its length without spaces and
    // bars must divide 16: eight characters last two rows each. The chord is looked up once per
    // character, so a change in the middle of one is heard from the next.
    void figure(const std::string &text, int channel, int instrument, int volume, int low) {
        std::string f;
        for (char ch : text)
            if (ch != ' ' && ch != '|')
                f += ch;
        if (f.empty() || ROWS_PER_BAR % static_cast<int>(f.size()))
            fail(piece.file, "figure must divide a bar evenly: \"" + text + "\"");
        const int per = ROWS_PER_BAR / static_cast<int>(f.size());
        for (int row = 0; row < rows; row += per) {
            char ch = f[static_cast<size_t>((row % ROWS_PER_BAR) / per)];
            const Chord &c = chord_at(row);
            const int root = place(tonic_of(c), low);
            int midi = -1;
            switch (ch) {
            case 'R':
            case '1':
                midi = root;
                break;
            case 'F':
            case '5':
                midi = root + c.fifth;
                break;
            case 'O':
            case '8':
                midi = root + 12;
                break;
            case 'T':
            case '3':
                midi = root + c.third;
                break;
            case 'L':
                // The fifth below the root: with a perfect fifth, root + 7 - 12 is five semitones
                // down.
                midi = root + c.fifth - 12;
                break;
            case '.':
                // A dot silences the voice, whereas an underscore writes nothing and lets the last
                // note ring.
                put_off(pattern, row, channel);
                break;
            case '_':
                break;
            default:
                fail(piece.file, std::string("bad figure character '") + ch + "'");
            }
            if (midi >= 0)
                put_note(pattern, row, channel, midi, instrument, volume);
        }
    }

    // Close-voiced triads that stay in one octave, so chord changes move by small steps.
    void pad() {
        const int low = piece.tonic - 9 + 12 * piece.pad_octave;
        int held[3] = {-1, -1, -1};
        const int per = rows / static_cast<int>(chords.size());
        for (int row = 0; row < rows; row += per) {
            const Chord &c = chord_at(row);
            int v[3] = {place(tonic_of(c), low), place(tonic_of(c) + c.third, low),
                        place(tonic_of(c) + c.fifth, low)};
            // Sorting gives each channel the same rank in every chord. With tonic 60 and
            // pad_octave 0, the range is 51 to 62: chord 1 in major is 52, 55, 60 and chord 4 is
            // 53, 57, 60, so the top voice is not struck again.
            std::sort(v, v + 3);
            for (int i = 0; i < 3; ++i)
                if (v[i] != held[i]) {
                    put_note(pattern, row, PAD + i, v[i], PAD_INS, piece.pad_vol);
                    held[i] = v[i];
                }
        }
    }

    // Repeats a one-bar grid: x is a plain hit, X a harder one and o a ghost, while any other
    // character leaves the cell empty. An empty grid leaves the drum out. Spaces and bar lines
    // count as steps here, unlike in a figure.
    void drums(const std::string &grid, int channel, int instrument, int volume) {
        if (grid.empty())
            return;
        if (grid.size() != static_cast<size_t>(ROWS_PER_BAR))
            fail(piece.file, "drum grids have 16 steps: \"" + grid + "\"");
        for (int row = 0; row < rows; ++row) {
            char ch = grid[static_cast<size_t>(row % ROWS_PER_BAR)];
            int v = ch == 'x' ? volume : ch == 'X' ? volume + HARD_HIT : volume - GHOST_HIT;
            if (ch == 'x' || ch == 'X' || ch == 'o')
                put_note(pattern, row, channel, 60, instrument, std::max(0, std::min(v, 64)));
        }
    }

    const Piece &piece;
    const Section &section;
    // Must stay declared before pattern, whose initialiser reads it.
    int rows;
    XmPattern pattern;
    std::vector<Chord> chords;
    std::vector<Step> tune_steps; // the tune's steps, when the section has one
};

} // namespace

XmModule compose(const Piece &p) {
    XmModule m;
    m.name = p.title;
    m.channels = CHANNELS;
    m.speed = static_cast<uint16_t>(p.speed);
    m.bpm = static_cast<uint16_t>(p.bpm);
    m.restart = static_cast<uint16_t>(p.restart);
    for (const Section &s : p.sections)
        m.patterns.push_back(SectionWriter(p, s).write());
    for (int i : p.order)
        m.orders.push_back(static_cast<uint8_t>(i));

    if (p.ends) {
        // Release every voice on the last row and set speed 0, which FastTracker II and DUMB
        // take as the end of the song: the final chord dies away instead of starting over.
        XmPattern &last = m.patterns[static_cast<size_t>(p.order.back())];
        // This changes the pattern itself, so a closing section that also appears earlier in the
        // order would end the song there.
        const int row = last.rows - 1;
        for (int ch = LEAD; ch < KICK; ++ch)
            put_off(last, row, ch);
        last.at(row, HAT) = {};
        last.at(row, HAT).effect = 0x0F;
        last.at(row, HAT).param = 0;
    }

    // Each tone instrument gets samples for exactly the octaves its part reaches.
    int lowest[5] = {0, 97, 97, 97, 97}, highest[5] = {0, 0, 0, 0, 0};
    // Ranges are in XM note numbers, not MIDI. The harmony plays LEAD_INS, so its notes widen the
    // lead's range; key-off cells carry no instrument and are passed over.
    for (const XmPattern &pat : m.patterns)
        for (const XmCell &c : pat.cells)
            if (c.instrument >= LEAD_INS && c.instrument <= PAD_INS && c.note && c.note < KEY_OFF) {
                lowest[c.instrument] = std::min<int>(lowest[c.instrument], c.note);
                highest[c.instrument] = std::max<int>(highest[c.instrument], c.note);
            }
    const ToneDesign *designs[5] = {nullptr, &p.lead, &p.arp, &p.bass, &p.pad};
    const char *names[5] = {"", "lead", "arp", "bass", "pad"};
    for (int i = LEAD_INS; i <= PAD_INS; ++i) {
        if (highest[i] == 0) // part unused: keep the numbering with a one-octave instrument
            lowest[i] = highest[i] = 49;
        m.instruments.push_back(tone_instrument(names[i], *designs[i], lowest[i], highest[i]));
    }
    // The seed depends only on the file name, so a piece gets the same drum seeds on every run.
    // Unsigned arithmetic wraps, and the XOR values give each drum a seed of its own.
    uint32_t seed = 0x600DF00Du;
    for (char ch : p.file)
        seed = seed * 31u + static_cast<unsigned char>(ch);
    m.instruments.push_back(drum_instrument("kick", Drum::Kick, seed ^ 1u));
    m.instruments.push_back(drum_instrument("snare", Drum::Snare, seed ^ 2u));
    m.instruments.push_back(drum_instrument("hat", Drum::Hat, seed ^ 3u));
    m.instruments.push_back(drum_instrument("cymbal", Drum::Cymbal, seed ^ 4u));
    return m;
}
