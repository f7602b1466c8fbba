#include "MovieEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>

namespace moviesynth {

namespace {

constexpr int kIoBytes = 32768;

// The write callback lost its const in the libavformat 61 interface change.
#if LIBAVFORMAT_VERSION_MAJOR >= 61
int WriteBytes(void* opaque, const std::uint8_t* data, int size) {
#else
int WriteBytes(void* opaque, std::uint8_t* data, int size) {
#endif
    auto* out = static_cast<std::vector<std::uint8_t>*>(opaque);
    out->insert(out->end(), data, data + size);
    return size;
}

// Everything one encoding holds; freed in one place.
struct Encoding {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::vector<std::uint8_t> bytes;

    ~Encoding() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) avformat_free_context(format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
};

bool Fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

bool OpenVideo(Encoding& e, const MovieShape& shape, std::string* why) {
    const AVCodec* codec =
        avcodec_find_encoder(shape.mpeg2 ? AV_CODEC_ID_MPEG2VIDEO : AV_CODEC_ID_MPEG1VIDEO);
    if (!codec) return Fail(why, "no MPEG video encoder");
    e.video = avcodec_alloc_context3(codec);
    e.video->width = shape.width;
    e.video->height = shape.height;
    e.video->pix_fmt = AV_PIX_FMT_YUV420P;
    e.video->time_base = {1, shape.fps};
    e.video->framerate = {shape.fps, 1};
    e.video->gop_size = 12;
    e.video->max_b_frames = 0;
    e.video->bit_rate = 4000000;
    e.video->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    e.video->global_quality = FF_QP2LAMBDA * shape.quality;
    e.video->thread_count = 1;
    if (avcodec_open2(e.video, codec, nullptr) < 0) return Fail(why, "the video encoder refused");
    e.videoStream = avformat_new_stream(e.format, nullptr);
    avcodec_parameters_from_context(e.videoStream->codecpar, e.video);
    e.videoStream->time_base = e.video->time_base;
    return true;
}

bool OpenAudio(Encoding& e, const MovieShape& shape, std::string* why) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!codec) return Fail(why, "no MP2 encoder");
    e.audio = avcodec_alloc_context3(codec);
    e.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    e.audio->sample_rate = shape.sampleRate;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&e.audio->ch_layout, &stereo);
    e.audio->bit_rate = 192000;
    e.audio->time_base = {1, shape.sampleRate};
    e.audio->flags |= AV_CODEC_FLAG_BITEXACT;
    if (avcodec_open2(e.audio, codec, nullptr) < 0) return Fail(why, "the MP2 encoder refused");
    e.audioStream = avformat_new_stream(e.format, nullptr);
    avcodec_parameters_from_context(e.audioStream->codecpar, e.audio);
    e.audioStream->time_base = e.audio->time_base;
    return true;
}

// Sends one frame (null flushes) and writes every packet that comes out.
bool Drain(Encoding& e, AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    if (avcodec_send_frame(codec, frame) < 0) return false;
    for (;;) {
        const int result = avcodec_receive_packet(codec, e.packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return false;
        av_packet_rescale_ts(e.packet, codec->time_base, stream->time_base);
        e.packet->stream_index = stream->index;
        if (av_interleaved_write_frame(e.format, e.packet) < 0) return false;
    }
}

bool EncodePicture(Encoding& e, const MovieShape& shape, const DrawFn& draw, int index,
                   std::vector<std::uint8_t>& rgb) {
    draw(index, rgb.data());
    AVFrame* f = e.frame;
    av_frame_unref(f);
    f->format = AV_PIX_FMT_YUV420P;
    f->width = shape.width;
    f->height = shape.height;
    if (av_frame_get_buffer(f, 0) < 0) return false;
    const std::uint8_t* planes[1] = {rgb.data()};
    const int strides[1] = {shape.width * 3};
    sws_scale(e.scaler, planes, strides, 0, shape.height, f->data, f->linesize);
    f->pts = index;
    return Drain(e, e.video, e.videoStream, f);
}

bool EncodeSound(Encoding& e, const SoundFn& sound, std::int64_t first) {
    AVFrame* f = e.frame;
    av_frame_unref(f);
    f->format = AV_SAMPLE_FMT_S16;
    f->nb_samples = e.audio->frame_size;
    f->sample_rate = e.audio->sample_rate;
    av_channel_layout_copy(&f->ch_layout, &e.audio->ch_layout);
    if (av_frame_get_buffer(f, 0) < 0) return false;
    sound(first, reinterpret_cast<std::int16_t*>(f->data[0]), f->nb_samples);
    f->pts = first;
    return Drain(e, e.audio, e.audioStream, f);
}

}  // namespace

std::vector<std::uint8_t> EncodeMovie(const MovieShape& shape, const DrawFn& draw,
                                      const SoundFn& sound, std::string* why) {
    // The muxer's advice on player buffer sizes is not for these files.
    if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
    Encoding e;
    if (avformat_alloc_output_context2(&e.format, nullptr, "mpeg", nullptr) < 0) {
        Fail(why, "no MPEG system stream muxer");
        return {};
    }
    e.format->flags |= AVFMT_FLAG_BITEXACT;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBytes));
    e.io = avio_alloc_context(buffer, kIoBytes, 1, &e.bytes, nullptr, &WriteBytes, nullptr);
    e.format->pb = e.io;
    e.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    if (shape.video && !OpenVideo(e, shape, why)) return {};
    if (shape.audio && !OpenAudio(e, shape, why)) return {};
    if (avformat_write_header(e.format, nullptr) < 0) {
        Fail(why, "the muxer refused the streams");
        return {};
    }
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(shape.width) * shape.height * 3);
    if (shape.video)
        e.scaler = sws_getContext(shape.width, shape.height, AV_PIX_FMT_RGB24, shape.width,
                                  shape.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_BITEXACT,
                                  nullptr, nullptr, nullptr);
    // Pictures and sound in time order, so the muxer interleaves them closely.
    const std::int64_t soundFrames =
        static_cast<std::int64_t>(shape.frames) * shape.sampleRate / shape.fps;
    std::int64_t soundAt = 0;
    for (int i = 0; i <= shape.frames; ++i) {
        const std::int64_t until = std::min<std::int64_t>(
            soundFrames, static_cast<std::int64_t>(i + 1) * shape.sampleRate / shape.fps);
        while (shape.audio && soundAt < until) {
            if (!EncodeSound(e, sound, soundAt)) {
                Fail(why, "sound encoding failed");
                return {};
            }
            soundAt += e.audio->frame_size;
        }
        if (shape.video && i < shape.frames && !EncodePicture(e, shape, draw, i, rgb)) {
            Fail(why, "picture encoding failed");
            return {};
        }
    }
    if ((shape.video && !Drain(e, e.video, e.videoStream, nullptr)) ||
        (shape.audio && !Drain(e, e.audio, e.audioStream, nullptr)) ||
        av_write_trailer(e.format) < 0) {
        Fail(why, "finishing the stream failed");
        return {};
    }
    avio_flush(e.io);
    return std::move(e.bytes);
}

SoundFn Tone(double hz, double level, int sampleRate) {
    return [=](std::int64_t first, std::int16_t* stereo, int count) {
        constexpr double kTwoPi = 6.283185307179586;
        for (int i = 0; i < count; ++i) {
            const double t = static_cast<double>(first + i) / sampleRate;
            const auto v =
                static_cast<std::int16_t>(std::lround(32767.0 * level * std::sin(kTwoPi * hz * t)));
            stereo[2 * i] = v;
            stereo[2 * i + 1] = v;
        }
    };
}

}  // namespace moviesynth
