#include "codecs.h"

extern "C" {
#include <libavutil/opt.h>
}

CodecChoice codec_choice(VideoFormat format) {
    if (format == VideoFormat::Webm)
        return {"webm", "libvpx-vp9", "libopus", 96000};
    return {"mp4", "libx264", "aac", 128000};
}

std::string av_error_text(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

namespace {

AVCodecContext *fail(AVCodecContext *ctx, std::string &error, const std::string &why) {
    avcodec_free_context(&ctx);
    error = why;
    return nullptr;
}

AVCodecContext *context_for(const char *name, std::string &error) {
    const AVCodec *codec = avcodec_find_encoder_by_name(name);
    if (!codec) {
        error = std::string("this FFmpeg has no ") + name + " encoder";
        return nullptr;
    }
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    if (!ctx)
        error = "out of memory";
    return ctx;
}

AVCodecContext *open(AVCodecContext *ctx, AVDictionary *options, std::string &error) {
    const int status = avcodec_open2(ctx, ctx->codec, &options);
    av_dict_free(&options);
    if (status < 0)
        return fail(ctx, error,
                    std::string("cannot open the ") + ctx->codec->name +
                        " encoder: " + av_error_text(status));
    return ctx;
}

} // namespace

AVCodecContext *open_video_encoder(const VideoSpec &spec, bool global_header, std::string &error) {
    AVCodecContext *ctx = context_for(codec_choice(spec.format).video_encoder, error);
    if (!ctx)
        return nullptr;
    ctx->width = spec.frame_width * spec.scale;
    ctx->height = spec.frame_height * spec.scale;
    ctx->time_base = {1, spec.frame_rate};
    ctx->framerate = {spec.frame_rate, 1};
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    // The picture is converted with the BT.601 matrix into the limited range; saying so lets
    // every player convert it back the same way.
    ctx->colorspace = AVCOL_SPC_SMPTE170M;
    ctx->color_range = AVCOL_RANGE_MPEG;
    // A key frame every two seconds, so that a player can seek in a clip.
    ctx->gop_size = 2 * spec.frame_rate;
    // One core does it all: the export is meant to leave the machine to whoever uses it.
    ctx->thread_count = 1;
    if (global_header)
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary *options = nullptr;
    if (spec.format == VideoFormat::Webm) {
        av_dict_set(&options, "deadline", "realtime", 0);
        av_dict_set(&options, "cpu-used", "8", 0);
        av_dict_set(&options, "crf", "30", 0);
        av_dict_set(&options, "b", "0", 0);
        av_dict_set(&options, "lag-in-frames", "0", 0);
    } else {
        av_dict_set(&options, "preset", "ultrafast", 0);
        av_dict_set(&options, "crf", "20", 0);
    }
    return open(ctx, options, error);
}

AVCodecContext *open_sound_encoder(const VideoSpec &spec, bool global_header, std::string &error) {
    const CodecChoice choice = codec_choice(spec.format);
    AVCodecContext *ctx = context_for(choice.sound_encoder, error);
    if (!ctx)
        return nullptr;
    ctx->sample_rate = VIDEO_SOUND_RATE;
    ctx->time_base = {1, VIDEO_SOUND_RATE};
    av_channel_layout_default(&ctx->ch_layout, 2);
    // Each encoder's first format: planar float for FFmpeg's AAC, 16-bit for Opus.
    ctx->sample_fmt = ctx->codec->sample_fmts ? ctx->codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    ctx->bit_rate = choice.sound_bit_rate;
    ctx->thread_count = 1;
    if (global_header)
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary *options = nullptr;
    // The AAC encoder's default search for the best coding costs more than the whole picture.
    if (spec.format == VideoFormat::Mp4)
        av_dict_set(&options, "aac_coder", "fast", 0);
    return open(ctx, options, error);
}
