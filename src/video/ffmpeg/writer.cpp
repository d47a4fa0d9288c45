// The writer over FFmpeg's libraries: frames converted to YUV by libswscale, sound resampled by
// libswresample and cut into the sound encoder's frames, both encoded and interleaved into the
// container by libavformat.
#include "codecs.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <memory>
#include <type_traits>

namespace {

// Pictures and sound take separate paths that meet in encode, which sends both to the same
// container through the one shared packet. open must succeed before add_frame or add_sound is
// called, and finish comes last, since it drains the encoders. Sound waits in pending between
// calls until there is enough for an encoder frame.
class FfmpegWriter : public VideoWriter {
  public:
    // Also runs after an open that stopped halfway: members not yet made are still nullptr, which
    // the free calls accept. The file is closed before the context that holds its handle is freed.
    ~FfmpegWriter() override {
        // A file left unfinished is closed as it stands; its owner removes it.
        if (out && out->pb)
            avio_closep(&out->pb);
        avformat_free_context(out);
        avcodec_free_context(&picture);
        avcodec_free_context(&sound);
        sws_freeContext(scaler);
        swr_free(&resampler);
        if (pending)
            av_audio_fifo_free(pending);
        av_frame_free(&picture_frame);
        av_frame_free(&sound_frame);
        av_packet_free(&packet);
    }

    bool open(const VideoSpec &spec, const char *path, std::string &error) {
        const CodecChoice choice = codec_choice(spec.format);
        int status = avformat_alloc_output_context2(&out, nullptr, choice.container, path);
        if (status < 0)
            return fail(error, "cannot start a " + std::string(choice.container) + " file", status);
        // Has to be known before the encoders open, because the flag decides whether they put
        // their headers in the stream or keep them apart for the container.
        const bool global_header = out->oformat->flags & AVFMT_GLOBALHEADER;
        picture = open_video_encoder(spec, global_header, error);
        // Sound is not tried when the picture encoder failed, so error keeps the first reason;
        // both openers have set it already.
        sound = picture ? open_sound_encoder(spec, global_header, error) : nullptr;
        if (!sound)
            return false;
        picture_stream = add_stream(picture);
        sound_stream = add_stream(sound);
        if (!picture_stream || !sound_stream)
            return fail(error, "cannot add a stream", AVERROR(ENOMEM));

        // Nearest neighbour: each pixel becomes a block of its own colour.
        frame_height = spec.frame_height;
        // In memory, 0x00RRGGBB is B, G, R, then the unused byte.
        const AVPixelFormat layout =
            spec.layout == PixelLayout::Xrgb ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_RGB0;
        // The target size comes from the encoder, which has the scale applied: at a scale of 3, a
        // frame 100 pixels wide comes out 300 wide.
        scaler =
            sws_getContext(spec.frame_width, spec.frame_height, layout, picture->width,
                           picture->height, picture->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
        AVChannelLayout stereo;
        av_channel_layout_default(&stereo, 2);
        // Output settings come first, then input: interleaved 16-bit stereo at the caller's rate
        // becomes whatever format and rate the encoder was opened with.
        status = swr_alloc_set_opts2(&resampler, &sound->ch_layout, sound->sample_fmt,
                                     sound->sample_rate, &stereo, AV_SAMPLE_FMT_S16,
                                     spec.sound_rate, 0, nullptr);
        if (status >= 0)
            status = swr_init(resampler);
        if (!scaler || status < 0)
            return fail(error, "cannot set up the conversions",
                        status < 0 ? status : AVERROR(EINVAL));
        // The size is only a starting one; the queue grows when more is written to it.
        pending = av_audio_fifo_alloc(sound->sample_fmt, 2, sound_frame_size());
        picture_frame = av_frame_alloc();
        sound_frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!pending || !picture_frame || !sound_frame || !packet)
            return fail(error, "out of memory", AVERROR(ENOMEM));
        picture_frame->format = picture->pix_fmt;
        picture_frame->width = picture->width;
        picture_frame->height = picture->height;
        status = av_frame_get_buffer(picture_frame, 0);
        if (status < 0)
            return fail(error, "out of memory", status);

        // The file is created only now, so a failure in any step above leaves nothing at path.
        status = avio_open(&out->pb, path, AVIO_FLAG_WRITE);
        if (status < 0)
            return fail(error, "cannot write", status);
        // This may replace the time base asked for in add_stream, which is why encode rescales
        // each packet's times.
        status = avformat_write_header(out, nullptr);
        if (status < 0)
            return fail(error, "cannot write", status);
        return true;
    }

    bool add_frame(const VideoFrame &frame, std::string &error) override {
        // The encoder may still hold a reference to the last picture's buffer; in that case the
        // frame gets a new one rather than being overwritten under it.
        int status = av_frame_make_writable(picture_frame);
        if (status < 0)
            return fail(error, "out of memory", status);
        const uint8_t *planes[1] = {frame.pixels};
        const int pitches[1] = {frame.pitch};
        sws_scale(scaler, planes, pitches, 0, frame_height, picture_frame->data,
                  picture_frame->linesize);
        // Counted in the encoder's time base of one frame: at 45 frames a second, picture 90 is
        // shown at 2 seconds.
        picture_frame->pts = next_picture++;
        return encode(picture, picture_stream, picture_frame, error);
    }

    // frames counts left and right pairs, not single values. Samples short of a full encoder frame
    // stay in pending for the next call or for finish.
    bool add_sound(const int16_t *stereo, int frames, std::string &error) override {
        const uint8_t *in[1] = {reinterpret_cast<const uint8_t *>(stereo)};
        return resample(in, frames, error) && encode_whole_frames(false, error);
    }

    bool finish(std::string &error) override {
        // What the resampler still holds, then the last short frame, then what the encoders
        // hold back.
        if (!resample(nullptr, 0, error) || !encode_whole_frames(true, error) ||
            !encode(sound, sound_stream, nullptr, error) ||
            !encode(picture, picture_stream, nullptr, error))
            return false;
        // The trailer must follow the last packet, so both encoders are drained first.
        int status = av_write_trailer(out);
        if (status < 0)
            return fail(error, "cannot write", status);
        // Closing writes out what is still buffered, so a full disk may show only here. It also
        // clears the pointer, which keeps the destructor from closing the file again.
        status = avio_closep(&out->pb);
        if (status < 0)
            return fail(error, "cannot write", status);
        return true;
    }

  private:
    AVFormatContext *out = nullptr;
    AVCodecContext *picture = nullptr;
    AVCodecContext *sound = nullptr;
    AVStream *picture_stream = nullptr;
    AVStream *sound_stream = nullptr;
    SwsContext *scaler = nullptr;
    SwrContext *resampler = nullptr;
    AVAudioFifo *pending = nullptr;
    AVFrame *picture_frame = nullptr;
    AVFrame *sound_frame = nullptr;
    AVPacket *packet = nullptr;
    // The height before scaling, which sws_scale takes as the number of source rows.
    int frame_height = 0;
    int64_t next_picture = 0;
    // The time stamp of the next sound frame, in samples per channel at the encoder's rate.
    int64_t next_sample = 0;

    static bool fail(std::string &error, const std::string &what, int status) {
        error = what + ": " + av_error_text(status);
        return false;
    }

    AVStream *add_stream(const AVCodecContext *codec) {
        AVStream *stream = avformat_new_stream(out, nullptr);
        if (!stream || avcodec_parameters_from_context(stream->codecpar, codec) < 0)
            return nullptr;
        stream->time_base = codec->time_base;
        return stream;
    }

    // An encoder that takes frames of any length reports 0; its sound is then cut into pieces of
    // 1024 samples.
    int sound_frame_size() const { return sound->frame_size > 0 ? sound->frame_size : 1024; }

    bool resample(const uint8_t **in, int frames, std::string &error) {
        // An upper bound that includes samples the resampler has kept back; swr_convert returns
        // the real count. A null input with 0 frames drains those last samples.
        const int room = swr_get_out_samples(resampler, frames);
        if (room <= 0)
            return true;
        uint8_t **buffer = nullptr;
        int status =
            av_samples_alloc_array_and_samples(&buffer, nullptr, 2, room, sound->sample_fmt, 0);
        if (status < 0)
            return fail(error, "out of memory", status);
        const int made = swr_convert(resampler, buffer, room, in, frames);
        // The failure is only noted here, so that the buffers are freed before any return.
        if (made > 0 &&
            av_audio_fifo_write(pending, reinterpret_cast<void **>(buffer), made) < made)
            status = AVERROR(ENOMEM);
        // All channels share one block that starts at buffer[0]; the array of channel pointers is
        // a separate allocation.
        av_freep(&buffer[0]);
        av_freep(&buffer);
        if (made < 0)
            return fail(error, "cannot resample the sound", made);
        return status < 0 ? fail(error, "out of memory", status) : true;
    }

    // Every whole frame that waits, and with last the short one left at the end, padded with
    // silence where the encoder takes whole frames only.
    bool encode_whole_frames(bool last, std::string &error) {
        const int size = sound_frame_size();
        // With frames of 1024 and 2500 samples waiting, two frames go out and 452 samples stay;
        // with last set, a third frame takes those too.
        while (av_audio_fifo_size(pending) >= size || (last && av_audio_fifo_size(pending) > 0)) {
            const int take = std::min(size, av_audio_fifo_size(pending));
            const bool short_ok = sound->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
            // Drops this side's hold on the previous buffer, which the encoder may still be using.
            // It also resets the frame's fields, so they are all set again before a new buffer is
            // asked for.
            av_frame_unref(sound_frame);
            sound_frame->format = sound->sample_fmt;
            sound_frame->sample_rate = sound->sample_rate;
            sound_frame->nb_samples = short_ok ? take : size;
            av_channel_layout_copy(&sound_frame->ch_layout, &sound->ch_layout);
            int status = av_frame_get_buffer(sound_frame, 0);
            if (status < 0)
                return fail(error, "out of memory", status);
            // Silence fills the whole frame before the samples are read over its start: with 452
            // samples in a frame of 1024, the last 572 stay silent.
            av_samples_set_silence(sound_frame->data, 0, sound_frame->nb_samples, 2,
                                   sound->sample_fmt);
            av_audio_fifo_read(pending, reinterpret_cast<void **>(sound_frame->data), take);
            sound_frame->pts = next_sample;
            next_sample += sound_frame->nb_samples;
            if (!encode(sound, sound_stream, sound_frame, error))
                return false;
        }
        return true;
    }

    // Sends a frame (nullptr: the end) and writes every packet the encoder gives back.
    bool encode(AVCodecContext *codec, AVStream *stream, const AVFrame *frame, std::string &error) {
        int status = avcodec_send_frame(codec, frame);
        if (status < 0)
            return fail(error, "cannot encode", status);
        // One frame may give no packet or several. Taking them until the encoder has no more also
        // leaves it ready to accept the next frame.
        while ((status = avcodec_receive_packet(codec, packet)) >= 0) {
            // From the encoder's ticks to the stream's: picture 45 at 45 frames a second becomes
            // 1000 in a stream that counts milliseconds.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves the packet blank for reuse. Output
            // is buffered, so an error from an earlier write may show only in pb->error.
            status = av_interleaved_write_frame(out, packet);
            if (status < 0 || out->pb->error < 0)
                return fail(error, "cannot write", status < 0 ? status : out->pb->error);
        }
        // EAGAIN means the encoder wants more input, and EOF that it is fully drained; both are
        // normal ways out of the loop.
        if (status != AVERROR(EAGAIN) && status != AVERROR_EOF)
            return fail(error, "cannot encode", status);
        return true;
    }
};

} // namespace

// C linkage and default visibility keep the symbol findable by its plain name. The caller owns the
// writer it gets; on nullptr the reason is in error, and the half-opened writer has already been
// destroyed.
extern "C" __attribute__((visibility("default"))) VideoWriter *
pellmarsh_open_video(const VideoSpec *spec, const char *path, std::string *error) {
    // The libraries' notes on each encoder's settings and figures are not for the player; what
    // goes wrong comes back in error.
    av_log_set_level(AV_LOG_QUIET);
    auto writer = std::make_unique<FfmpegWriter>();
    if (!writer->open(*spec, path, *error))
        return nullptr;
    return writer.release();
}
static_assert(std::is_same_v<decltype(&pellmarsh_open_video), VideoEntry>,
              "the module's entry is what the game looks it up as");
