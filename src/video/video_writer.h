// A video file written from frames and sound, and nothing else: the writer knows pixels and
// samples, never what they show. The encoding lives in a module of its own (src/video/ffmpeg),
// loaded only when a video is asked for, so that the game never pays for FFmpeg's libraries
// at start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// .mp4 is H.264 with AAC, what every phone, browser and upload form takes; .webm is VP9 with
// Opus, formats free of patents.
enum class VideoFormat { Mp4, Webm };

// The format a file name asks for by its extension (in any case); false for any other.
bool video_format_of(const std::string &path, VideoFormat &format);

// Sound comes as signed 16-bit stereo, interleaved, at sound_rate; the file holds it at
// VIDEO_SOUND_RATE, the rate both containers' sound codecs work at.
constexpr int VIDEO_SOUND_RATE = 48000;

// How the bytes of a 32-bit pixel hold its colour: 0x00RRGGBB, or 0x00BBGGRR.
enum class PixelLayout { Xrgb, Xbgr };

// Frames come frame_width by frame_height; the file's picture is `scale` times that, each pixel
// a scale by scale block, never smoothed.
struct VideoSpec {
    VideoFormat format = VideoFormat::Mp4;
    PixelLayout layout = PixelLayout::Xrgb;
    int frame_width = 0;
    int frame_height = 0;
    int scale = 1;
    int frame_rate = 0;
    int sound_rate = 0;
};

// Pixels of one frame: frame_height rows of frame_width 32-bit pixels laid out as the spec says,
// every row `pitch` bytes after the one before.
struct VideoFrame {
    const uint8_t *pixels = nullptr;
    int pitch = 0;
};

class VideoWriter {
  public:
    virtual ~VideoWriter() = default;
    // The next frame, 1 / frame_rate seconds after the one before.
    virtual bool add_frame(const VideoFrame &frame, std::string &error) = 0;
    // The next `frames` stereo samples.
    virtual bool add_sound(const int16_t *stereo, int frames, std::string &error) = 0;
    // Flushes the encoders and closes the file; a writer that is dropped unfinished leaves the
    // file as it stands, for its owner to remove.
    virtual bool finish(std::string &error) = 0;
};

// Opens a writer on a new file at path; nullptr, with why, when the module or the file cannot
// be opened or the encoders refuse the spec.
std::unique_ptr<VideoWriter> open_video_writer(const VideoSpec &spec, const std::string &path,
                                               std::string &error);

// Where the module lies: the folder of the running program unless a test says otherwise ("" goes
// back to that).
void set_video_module_folder(const std::string &folder);

// What the module exports, one C function so that no C++ name crosses the dlopen boundary.
#define PELLMARSH_VIDEO_ENTRY "pellmarsh_open_video"
#define PELLMARSH_VIDEO_MODULE "pellmarsh_video.so"
using VideoEntry = VideoWriter *(*)(const VideoSpec *spec, const char *path, std::string *error);
