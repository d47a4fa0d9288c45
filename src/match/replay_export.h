// A replay written as a video file: every tick of the match as one frame, at the game's 45 a
// second, drawn by the match's own drawing with its scoreboard, then the final scores for three
// seconds; and the game's own sound, the music and each effect at the tick the game plays it,
// mixed as the card would mix it. The file is written beside the one asked for and takes its
// name only once whole.
#pragma once

#include "match/blast_rings.h"
#include "match/local_match.h"
#include "match/replay.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr int EXPORT_SCORES_TICKS = 3 * TICK_RATE;

// The frames a replay's video holds: its ticks, then the final scores.
int export_frames(const Replay &replay);

class VideoWriter;
struct VideoFrame;
class SoundCapture;

// One export, driven a few frames at a time (a screen with a progress bar) or all at once
// (export_replay). Draws into the game's back_buffer from the game's sound tables, which must be
// set up (Allegro at 32 bits, the colours made, the sounds loaded), and steps a match of its
// own; the sound it makes is captured and never heard. An export dropped before finish leaves
// no file.
class ReplayExport {
  public:
    ReplayExport();
    ~ReplayExport();
    ReplayExport(const ReplayExport &) = delete;
    ReplayExport &operator=(const ReplayExport &) = delete;

    // Starts writing; scale is the size of each field pixel's block. The replay must outlive
    // the export. False, with why in one line that names path, when it cannot start.
    bool open(const Replay &replay, const std::string &path, int scale, std::string &error);
    // Writes up to `frames` more frames with their sound.
    bool advance(int frames, std::string &error);
    int frames_done() const { return done; }
    int frames_total() const { return total; }
    // Once every frame is written: closes the file and gives it its name.
    bool finish(std::string &error);

  private:
    const Replay *replay = nullptr;
    const Replay *watched_before = nullptr;
    std::string path;
    std::string temp;
    int done = 0;
    int total = 0;
    ReplayMatch stepper;
    MatchState state;
    BlastRings rings;
    std::unique_ptr<VideoWriter> writer;
    std::unique_ptr<SoundCapture> sound;
    // The frame as 0x00RRGGBB, where Allegro lays its 32-bit pixels out in no way the writer
    // takes.
    bool convert = false;
    std::vector<uint32_t> pixels;
    std::vector<int16_t> samples;

    void draw_frame();
    VideoFrame frame();
    void close();
};

// The whole export: progress (if given) hears each frame done of the total; cancelled (if
// given) is asked between frames and stops the export with no file left, and error "cancelled".
bool export_replay(const Replay &replay, const std::string &path, int scale,
                   const std::function<void(int done, int total)> &progress,
                   const std::function<bool()> &cancelled, std::string &error);
