/*
 * Reads a video file back into memory through FFmpeg so that tests can compare it with what the
 * game drew and played. decode_video opens the file and one decoder each for picture and sound,
 * then sends every packet of those two streams to its decoder; drain hands each decoded frame to
 * take_picture or take_sound, which append to the result. At the end both decoders are flushed and
 * everything is released.
 */
#include "decoded.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

// The codec context is owned by decode_video, which frees it whether or not opening succeeded.
struct Stream {
    int index = -1;
    AVCodecContext *codec = nullptr;
};

// On failure the context may already be allocated; it stays in s for the caller to free.
bool open_stream(AVFormatContext *in, AVMediaType type, Stream &s, std::string &error) {
    const AVCodec *decoder = nullptr;
    s.index = av_find_best_stream(in, type, -1, -1, &decoder, 0);
    if (s.index < 0 || !decoder) {
        error = "no stream of that kind";
        return false;
    }
    s.codec = avcodec_alloc_context3(decoder);
    // The decoder needs the stream's parameters, such as its size and setup data, before it is
    // opened.
    avcodec_parameters_to_context(s.codec, in->streams[s.index]->codecpar);
    if (avcodec_open2(s.codec, decoder, nullptr) < 0) {
        error = "cannot open the decoder";
        return false;
    }
    return true;
}

// Converts to 32-bit pixels at the same size, so nothing is scaled. BGR0 puts blue in the lowest
// byte, which a little-endian machine reads as 0x00RRGGBB.
void take_picture(const AVFrame *f, DecodedVideo &out) {
    SwsContext *sws =
        sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                       f->height, AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr, nullptr);
    std::vector<uint32_t> pixels(static_cast<size_t>(f->width) * f->height);
    uint8_t *planes[1] = {reinterpret_cast<uint8_t *>(pixels.data())};
    const int pitches[1] = {f->width * 4};
    sws_scale(sws, f->data, f->linesize, 0, f->height, planes, pitches);
    sws_freeContext(sws);
    // The fourth byte is padding with no promised value, so it is cleared.
    for (uint32_t &p : pixels)
        p &= 0xFFFFFF;
    out.pictures.push_back(std::move(pixels));
}

// The decoders here give planar float (AAC) or 16-bit or float (Opus); each becomes mono.
void take_sound(const AVFrame *f, DecodedVideo &out) {
    const int channels = f->ch_layout.nb_channels;
    for (int i = 0; i < f->nb_samples; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
            switch (f->format) {
            case AV_SAMPLE_FMT_FLTP:
                sum += reinterpret_cast<const float *>(f->data[c])[i];
                break;
            case AV_SAMPLE_FMT_FLT:
                // Packed samples interleave the channels: in stereo, sample 3 of channel 1 is at 3
                // * 2 + 1 = 7. Planar ones have an array per channel.
                sum += reinterpret_cast<const float *>(f->data[0])[i * channels + c];
                break;
            case AV_SAMPLE_FMT_S16:
                sum += reinterpret_cast<const int16_t *>(f->data[0])[i * channels + c] / 32768.0f;
                break;
            default:
                break;
            }
        }
        out.sound.push_back(sum / channels);
    }
}

// One packet may yield no frame or several, so this reads until the decoder wants more input or
// has ended.
void drain(AVCodecContext *codec, AVFrame *frame, bool picture, DecodedVideo &out) {
    while (avcodec_receive_frame(codec, frame) >= 0)
        picture ? take_picture(frame, out) : take_sound(frame, out);
}

} // namespace

// Pictures and sound are appended, so out should start empty.
bool decode_video(const std::string &path, DecodedVideo &out, std::string &error) {
    AVFormatContext *in = nullptr;
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(in, nullptr) < 0) {
        error = "cannot read " + path;
        avformat_close_input(&in);
        return false;
    }
    Stream picture, sound;
    bool ok = open_stream(in, AVMEDIA_TYPE_VIDEO, picture, error) &&
              open_stream(in, AVMEDIA_TYPE_AUDIO, sound, error);
    if (ok) {
        out.picture_codec = picture.codec->codec->name;
        out.sound_codec = sound.codec->codec->name;
        out.width = picture.codec->width;
        out.height = picture.codec->height;
        out.frame_rate = av_q2d(in->streams[picture.index]->r_frame_rate);
        // The container's duration counts in units of AV_TIME_BASE, a millionth of a second:
        // 2500000 gives 2.5.
        out.duration_s = in->duration / static_cast<double>(AV_TIME_BASE);
        out.sound_rate = sound.codec->sample_rate;
        AVPacket *packet = av_packet_alloc();
        AVFrame *frame = av_frame_alloc();
        while (av_read_frame(in, packet) >= 0) {
            const bool is_picture = packet->stream_index == picture.index;
            AVCodecContext *codec = is_picture ? picture.codec : sound.codec;
            if (is_picture || packet->stream_index == sound.index) {
                avcodec_send_packet(codec, packet);
                drain(codec, frame, is_picture, out);
            }
            av_packet_unref(packet);
        }
        // A null packet tells a decoder that the input is over. Without it the frames still held
        // back would be lost and the last pictures missing.
        for (Stream *s : {&picture, &sound}) {
            avcodec_send_packet(s->codec, nullptr);
            drain(s->codec, frame, s == &picture, out);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    // Reached on failure too; freeing a context that is still null does nothing.
    avcodec_free_context(&picture.codec);
    avcodec_free_context(&sound.codec);
    avformat_close_input(&in);
    return ok;
}
