// The encoders each format uses and how they are set: fast enough to write a match many times
// quicker than it plays, on one core, and close enough to the game's pixels that the flat
// colours and the small font stay sharp.
#pragma once

#include "video/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <string>

struct CodecChoice {
    const char *container;
    const char *video_encoder;
    const char *sound_encoder;
    int sound_bit_rate;
};
CodecChoice codec_choice(VideoFormat format);

// An encoder opened for the spec's picture, or for its sound at VIDEO_SOUND_RATE in stereo;
// nullptr with why. global_header: the container wants the codec's headers apart.
AVCodecContext *open_video_encoder(const VideoSpec &spec, bool global_header, std::string &error);
AVCodecContext *open_sound_encoder(const VideoSpec &spec, bool global_header, std::string &error);

// FFmpeg's own words for an error code.
std::string av_error_text(int code);
