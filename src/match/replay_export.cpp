#include "match/replay_export.h"

#include "audio/audio.h"
#include "audio/sound_capture.h"
#include "match/final_scores.h"
#include "match/match_screen.h"
#include "shell/game.h"
#include "shell/whole_file.h"
#include "video/video_writer.h"

#include <unistd.h>

namespace {

constexpr int TICK_SAMPLES = MIXER_RATE / TICK_RATE;
static_assert(TICK_SAMPLES * TICK_RATE == MIXER_RATE,
              "each tick's sound is a whole number of samples");

// Nobody watches an export to pause it or leave it.
bool never() {
    return false;
}

// Allegro's two usual layouts of 32-bit pixels go to the writer as they are; any other is taken
// apart pixel by pixel.
bool native_layout(PixelLayout &layout) {
    if (_rgb_g_shift_32 != 8)
        return false;
    if (_rgb_r_shift_32 == 16 && _rgb_b_shift_32 == 0)
        layout = PixelLayout::Xrgb;
    else if (_rgb_r_shift_32 == 0 && _rgb_b_shift_32 == 16)
        layout = PixelLayout::Xbgr;
    else
        return false;
    return true;
}

uint32_t rgb_of(uint32_t pixel) {
    return static_cast<uint32_t>(getr32(pixel)) << 16 | getg32(pixel) << 8 | getb32(pixel);
}

} // namespace

int export_frames(const Replay &replay) {
    return replay.ticks() + EXPORT_SCORES_TICKS;
}

ReplayExport::ReplayExport() = default;

ReplayExport::~ReplayExport() {
    close();
    if (!temp.empty())
        ::unlink(temp.c_str());
}

void ReplayExport::close() {
    writer.reset();
    sound.reset();
    if (replay)
        watch_replay(watched_before);
    replay = nullptr;
}

bool ReplayExport::open(const Replay &r, const std::string &out, int block, std::string &error) {
    VideoSpec spec;
    if (!video_format_of(out, spec.format)) {
        error = out + ": not a video file name; end it in .mp4 or .webm";
        return false;
    }
    const int fd = open_temp_beside(out, temp, error);
    if (fd < 0)
        return false;
    ::close(fd);
    convert = !native_layout(spec.layout);
    spec.frame_width = FIELD_W;
    spec.frame_height = FIELD_H;
    spec.scale = block;
    spec.frame_rate = TICK_RATE;
    spec.sound_rate = MIXER_RATE;
    writer = open_video_writer(spec, temp, error);
    if (!writer) {
        error = out + ": " + error;
        return false;
    }
    replay = &r;
    path = out;
    done = 0;
    total = export_frames(r);
    pixels.resize(static_cast<size_t>(FIELD_W) * FIELD_H);
    samples.resize(2 * TICK_SAMPLES);
    // The scoreboard and the final scores name who played each side as the replay says.
    watched_before = watched_replay();
    watch_replay(&r);
    finish_loading();
    sound = std::make_unique<SoundCapture>();
    // The replay's track, from its beginning, as the replay screen starts it.
    const SoundCapture::Taking taking(*sound);
    play_music(MUS_STORY);
    stepper.watch(&r);
    stepper.begin(state);
    return true;
}

void ReplayExport::draw_frame() {
    if (done < replay->ticks()) {
        // The replay screen's own driver steps the replay, and its sounds play as the match
        // screen plays them.
        TickAsks asks;
        asks.leave_held = asks.leave_pressed = never;
        const TickEvents events = stepper.tick(state, asks).events;
        note_blasts(rings, events, state);
        play_tick_sounds(events);
        draw_field(state, rings);
    } else {
        // Only the final scores' drawing and sound: their screen's entry resets the flags and
        // the tick count of whatever screen drives the export.
        if (done == replay->ticks())
            play_final_scores_sound();
        draw_final_scores(state);
    }
}

VideoFrame ReplayExport::frame() {
    VideoFrame f;
    const uint8_t *first = back_buffer->line[0];
    f.pitch = static_cast<int>(back_buffer->line[1] - first);
    if (!convert) {
        f.pixels = first;
        return f;
    }
    for (int y = 0; y < FIELD_H; ++y)
        for (int x = 0; x < FIELD_W; ++x)
            pixels[static_cast<size_t>(y) * FIELD_W + x] =
                rgb_of(reinterpret_cast<const uint32_t *>(back_buffer->line[y])[x]);
    f.pixels = reinterpret_cast<const uint8_t *>(pixels.data());
    f.pitch = FIELD_W * sizeof(uint32_t);
    return f;
}

bool ReplayExport::advance(int frames, std::string &error) {
    const SoundCapture::Taking taking(*sound);
    for (int i = 0; i < frames && done < total; ++i) {
        draw_frame();
        // What this tick played starts with this frame.
        sound->mix(samples.data(), TICK_SAMPLES);
        ++done;
        if (!writer->add_frame(frame(), error) ||
            !writer->add_sound(samples.data(), TICK_SAMPLES, error)) {
            error = path + ": " + error;
            close();
            return false;
        }
    }
    return true;
}

bool ReplayExport::finish(std::string &error) {
    const bool written = writer->finish(error);
    close();
    if (!written) {
        error = path + ": " + error;
        return false;
    }
    const std::string whole = temp;
    temp.clear();
    return rename_whole(whole, path, error);
}

bool export_replay(const Replay &replay, const std::string &path, int scale,
                   const std::function<void(int, int)> &progress,
                   const std::function<bool()> &cancelled, std::string &error) {
    ReplayExport run;
    if (!run.open(replay, path, scale, error))
        return false;
    while (run.frames_done() < run.frames_total()) {
        if (cancelled && cancelled()) {
            error = "cancelled";
            return false;
        }
        if (!run.advance(1, error))
            return false;
        if (progress)
            progress(run.frames_done(), run.frames_total());
    }
    return run.finish(error);
}
