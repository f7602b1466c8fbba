// The FFmpeg backend of the movie player: demuxing, decoding, picture
// conversion of other picture layouts (libswscale) and audio resampling
// (libswresample).
#include "movie/MovieDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

namespace movie {

namespace {

// Size of the buffer the custom reader of OpenMemory reads through. It comes from av_malloc
// because the context takes it, and ~Impl frees it through io->buffer, the field the context
// holds.
constexpr int kIoBufferBytes = 32768;
// A damaged stream whose picture times jump further than this is given the
// next frame's time instead, so a broken timestamp cannot freeze the movie
// (and the story waiting for it) for hours.
constexpr std::int64_t kMaxPtsJumpMs = 10000;
// Audio of stranger rates or layouts than these is skipped.
constexpr int kMaxAudioRate = 384000;
constexpr int kMaxAudioChannels = 8;

// Turns an FFmpeg error code into text. The zeroed array keeps the result terminated even if
// av_strerror writes nothing.
std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The library's own messages would go to stderr for every damaged packet;
// the player logs what matters itself.
void QuietLibraryLog() {
    // The log level is process-wide, so it is set once even when several decoders are built, from
    // any thread.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

// Fills *why when it is given (null is allowed) and returns false, so that a failing open can end
// with return Fail(...).
bool Fail(OpenFailure* why, const char* step, int code, const std::string& detail) {
    if (why) *why = {step, code, detail};
    return false;
}

// Checked after stream detection, since the demuxer can report streams of other codecs.
bool IsMpegVideo(AVCodecID id) {
    return id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO;
}

bool IsMpegAudio(AVCodecID id) {
    return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3;
}

}  // namespace

// Holds every library object of one open movie, so the header needs no FFmpeg types. Close drops
// it whole.
struct MovieDecoder::Impl {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Compressed video packets that ReadPacket has demuxed but NextFrame has not sent yet. Each
    // one is owned here and freed once it is sent, or in ~Impl.
    std::deque<AVPacket*> videoQueue;
    // Used when the stream's own time base is not positive.
    AVRational videoTimeBase{1, 90000};
    // Subtracted from every stamp so that times start at zero. When the stream gives none, NextPts
    // takes the first stamped picture's.
    std::int64_t startPts = AV_NOPTS_VALUE;
    // The layout the resampler was made for.
    int resampleRate = 0;
    // -1 matches no frame format, so the first audio frame always builds the resampler.
    int resampleFormat = -1;
    AVChannelLayout resampleLayout{};

    // Memory input.
    const std::uint8_t* data = nullptr;
    // Size and read position of the memory input; only Read and Seek use them.
    std::int64_t size = 0;
    std::int64_t position = 0;

    // The input is closed before the custom reader is freed, because format->pb points at io. With
    // AVFMT_FLAG_CUSTOM_IO, avformat_close_input leaves pb to be freed here.
    ~Impl() {
        for (AVPacket* p : videoQueue) av_packet_free(&p);
        sws_freeContext(scaler);
        swr_free(&resampler);
        av_channel_layout_uninit(&resampleLayout);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    // Copies up to `want` bytes from memory and reports the end as AVERROR_EOF. Example: size
    // 100000, position 98304, want 32768 gives left 1696, so 1696 bytes are copied and the
    // position becomes 100000.
    static int Read(void* opaque, std::uint8_t* buffer, int want) {
        auto* self = static_cast<Impl*>(opaque);
        const std::int64_t left = self->size - self->position;
        if (left <= 0) return AVERROR_EOF;
        const int n = static_cast<int>(std::min<std::int64_t>(left, want));
        std::memcpy(buffer, self->data + self->position, static_cast<std::size_t>(n));
        self->position += n;
        return n;
    }

    // AVSEEK_SIZE asks only for the total size. AVSEEK_FORCE is a hint and is stripped before the
    // origin is matched.
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
        auto* self = static_cast<Impl*>(opaque);
        if (whence & AVSEEK_SIZE) return self->size;
        whence &= ~AVSEEK_FORCE;
        std::int64_t base = 0;
        if (whence == SEEK_CUR)
            base = self->position;
        else if (whence == SEEK_END)
            base = self->size;
        else if (whence != SEEK_SET)
            return AVERROR(EINVAL);
        // Keeps base + offset from overflowing, since base is already within 0..size. Example:
        // size 1000, SEEK_END with offset -200 gives 800.
        if (offset > self->size || offset < -self->size) return AVERROR(EINVAL);
        const std::int64_t target = base + offset;
        if (target < 0 || target > self->size) return AVERROR(EINVAL);
        self->position = target;
        return target;
    }
};

// Run in the constructor so the log level is set before any open.
MovieDecoder::MovieDecoder() {
    QuietLibraryLog();
}

MovieDecoder::~MovieDecoder() = default;

// Resetting impl_ frees every library object through ~Impl. The fields return to their defaults,
// so Width is 0 and HasAudio is false until the next open.
void MovieDecoder::Close() {
    impl_.reset();
    width_ = height_ = 0;
    frameMs_ = 40;
    videoStream_ = audioStream_ = -1;
    demuxEnded_ = flushSent_ = videoEnded_ = false;
    queuedBytes_ = 0;
    lastPts_ = -1;
    decodeErrors_ = 0;
}

// Closes first, so a decoder reused for another movie starts from nothing.
bool MovieDecoder::OpenFile(const std::string& path, bool withAudio, OpenFailure* why) {
    Close();
    impl_ = std::make_unique<Impl>();
    AVDictionary* options = nullptr;
    // Lets avformat read local files only.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // Only the MPEG system stream demuxer: other containers are refused
    // rather than handed to parsers this engine does not need.
    const AVInputFormat* mpeg = av_find_input_format("mpeg");
    // "file:" first, so that a colon in the name is never read as a protocol.
    const std::string url = "file:" + path;
    // On failure avformat_open_input frees the context and nulls it, so Close has only impl_ left
    // to drop.
    const int opened = avformat_open_input(&impl_->format, url.c_str(), mpeg, &options);
    // Frees whatever options the call did not use.
    av_dict_free(&options);
    if (opened < 0) {
        Close();
        return Fail(why, "open", opened, ErrorText(opened));
    }
    return OpenStreams(withAudio, why);
}

bool MovieDecoder::OpenMemory(const std::uint8_t* data, std::size_t size, bool withAudio,
                              OpenFailure* why) {
    Close();
    impl_ = std::make_unique<Impl>();
    // The bytes are not copied; Read reads them in place.
    impl_->data = data;
    impl_->size = static_cast<std::int64_t>(size);
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
    if (buffer) {
        // Read-only (write flag 0, no write callback), with Seek so that the demuxer can probe and
        // find the size.
        impl_->io = avio_alloc_context(buffer, kIoBufferBytes, 0, impl_.get(), &Impl::Read, nullptr,
                                       &Impl::Seek);
        // The buffer was not taken when the context could not be made, so it is freed here.
        if (!impl_->io) av_free(buffer);
    }
    impl_->format = avformat_alloc_context();
    // Both objects are needed; Close releases whichever one was made.
    if (!impl_->io || !impl_->format) {
        Close();
        return Fail(why, "open", AVERROR(ENOMEM), "out of memory");
    }
    impl_->format->pb = impl_->io;
    impl_->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    const AVInputFormat* mpeg = av_find_input_format("mpeg");
    // No URL: the input comes only through pb.
    const int opened = avformat_open_input(&impl_->format, nullptr, mpeg, nullptr);
    if (opened < 0) {
        Close();
        return Fail(why, "open", opened, ErrorText(opened));
    }
    return OpenStreams(withAudio, why);
}

// The shared second half of both opens. Each failure closes the decoder first, so a false return
// leaves it as after Close.
bool MovieDecoder::OpenStreams(bool withAudio, OpenFailure* why) {
    Impl& m = *impl_;
    // Limits which decoders stream probing may open.
    m.format->codec_whitelist = av_strdup("mpeg1video,mpeg2video,mp1,mp2,mp3");
    int result = avformat_find_stream_info(m.format, nullptr);
    if (result < 0) {
        Close();
        return Fail(why, "stream info", result, ErrorText(result));
    }
    result = av_find_best_stream(m.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (result < 0 || !IsMpegVideo(m.format->streams[result]->codecpar->codec_id)) {
        Close();
        // The code is 0 when a video stream exists but is not MPEG.
        return Fail(why, "no video stream", result < 0 ? result : 0,
                    result < 0 ? ErrorText(result) : "the video is not MPEG-1 or MPEG-2");
    }
    videoStream_ = result;
    AVStream* stream = m.format->streams[videoStream_];
    const int width = stream->codecpar->width;
    const int height = stream->codecpar->height;
    // With at most 4096 x 4096, FrameBytes stays at or below 25165824.
    if (width <= 0 || height <= 0 || width > kMaxSize || height > kMaxSize) {
        Close();
        return Fail(why, "size", 0,
                    "declared size " + std::to_string(width) + " x " + std::to_string(height));
    }
    width_ = width;
    height_ = height;
    m.videoTimeBase = stream->time_base;
    if (m.videoTimeBase.num <= 0 || m.videoTimeBase.den <= 0) m.videoTimeBase = {1, 90000};
    // May be AV_NOPTS_VALUE; NextPts then takes the first stamp.
    m.startPts = stream->start_time;
    // Picture length rounded to whole ms and clamped to 1..1000. Example: 30000/1001 fps gives
    // 1000 * 1001 / 30000 = 33.4, so 33; 25 fps gives 40.
    const AVRational rate = av_guess_frame_rate(m.format, stream, nullptr);
    if (rate.num > 0 && rate.den > 0)
        frameMs_ = static_cast<int>(
            std::clamp<std::int64_t>(av_rescale(1000, rate.den, rate.num), 1, 1000));

    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    m.video = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!m.video) {
        Close();
        return Fail(why, "decoder", 0, "no MPEG video decoder");
    }
    avcodec_parameters_to_context(m.video, stream->codecpar);
    // One thread: the decoding thread of the player is the parallelism, and
    // the machine's other cores belong to the game.
    m.video->thread_count = 1;
    result = avcodec_open2(m.video, codec, nullptr);
    if (result < 0) {
        Close();
        return Fail(why, "decoder", result, ErrorText(result));
    }
    // One frame and one packet are reused for every video and audio decode.
    m.frame = av_frame_alloc();
    m.packet = av_packet_alloc();
    if (!m.frame || !m.packet) {
        Close();
        return Fail(why, "decoder", AVERROR(ENOMEM), "out of memory");
    }

    if (withAudio) {
        // Passing the video stream as related prefers the audio that belongs with it.
        const int a =
            av_find_best_stream(m.format, AVMEDIA_TYPE_AUDIO, -1, videoStream_, nullptr, 0);
        const AVCodec* audioCodec = nullptr;
        if (a >= 0 && IsMpegAudio(m.format->streams[a]->codecpar->codec_id))
            audioCodec = avcodec_find_decoder(m.format->streams[a]->codecpar->codec_id);
        // A movie without a usable audio stream plays silently.
        if (audioCodec) {
            m.audio = avcodec_alloc_context3(audioCodec);
            if (m.audio) {
                avcodec_parameters_to_context(m.audio, m.format->streams[a]->codecpar);
                m.audio->thread_count = 1;
                // An audio decoder that will not open is not a failure: audioStream_ stays -1 and
                // the movie opens silent.
                if (avcodec_open2(m.audio, audioCodec, nullptr) >= 0)
                    audioStream_ = a;
                else
                    avcodec_free_context(&m.audio);
            }
        }
    }
    return true;
}

// Each call reads exactly one packet. When pcm is null, audio packets are read and dropped.
bool MovieDecoder::ReadPacket(std::vector<std::int16_t>* pcm) {
    if (!impl_ || demuxEnded_) return false;
    Impl& m = *impl_;
    const int result = av_read_frame(m.format, m.packet);
    // Any read error, not only the end, ends demuxing; later calls return false at once.
    if (result < 0) {
        demuxEnded_ = true;
        return false;
    }
    if (m.packet->stream_index == videoStream_) {
        // The packet moves into a holder of its own, so that m.packet can be reused. If no holder
        // can be allocated, the packet is dropped by the unref below.
        AVPacket* kept = av_packet_alloc();
        if (kept) {
            av_packet_move_ref(kept, m.packet);
            // Lets the caller cap the compressed video it holds.
            queuedBytes_ += static_cast<std::size_t>(kept->size);
            m.videoQueue.push_back(kept);
        }
    } else if (m.packet->stream_index == audioStream_ && pcm) {
        DecodeAudio(m.packet, pcm);
    }
    // av_read_frame fills m.packet with a fresh reference on each call, so the one left here must
    // be released.
    av_packet_unref(m.packet);
    return true;
}

// Sends one packet and drains every frame it yields. A refused packet is counted as damage, but
// the drain still runs.
void MovieDecoder::DecodeAudio(const void* packetPointer, std::vector<std::int16_t>* pcm) {
    Impl& m = *impl_;
    const auto* packet = static_cast<const AVPacket*>(packetPointer);
    if (avcodec_send_packet(m.audio, packet) < 0) ++decodeErrors_;
    while (avcodec_receive_frame(m.audio, m.frame) == 0) {
        AVFrame* f = m.frame;
        const int channels = f->ch_layout.nb_channels;
        if (f->sample_rate <= 0 || f->sample_rate > kMaxAudioRate || channels < 1 ||
            channels > kMaxAudioChannels || f->nb_samples <= 0) {
            ++decodeErrors_;
            av_frame_unref(f);
            continue;
        }
        // Rebuilt only when the input rate, format or layout changes. The output is always 16-bit
        // stereo at kAudioRate.
        if (!m.resampler || m.resampleRate != f->sample_rate || m.resampleFormat != f->format ||
            av_channel_layout_compare(&m.resampleLayout, &f->ch_layout) != 0) {
            swr_free(&m.resampler);
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&m.resampler, &stereo, AV_SAMPLE_FMT_S16, kAudioRate,
                                    &f->ch_layout, static_cast<AVSampleFormat>(f->format),
                                    f->sample_rate, 0, nullptr) < 0 ||
                swr_init(m.resampler) < 0) {
                swr_free(&m.resampler);
                ++decodeErrors_;
                av_frame_unref(f);
                continue;
            }
            m.resampleRate = f->sample_rate;
            m.resampleFormat = f->format;
            av_channel_layout_uninit(&m.resampleLayout);
            av_channel_layout_copy(&m.resampleLayout, &f->ch_layout);
        }
        // Upper bound on output frames for this input plus what the resampler holds. Example: 1152
        // samples at 48000 Hz give about 1058 at 44100.
        const int room = swr_get_out_samples(m.resampler, f->nb_samples);
        if (room > 0) {
            const std::size_t old = pcm->size();
            // Grows pcm by `room` stereo frames, converts straight into the tail, then trims to
            // what was produced. A negative result leaves pcm as it was.
            pcm->resize(old + static_cast<std::size_t>(room) * 2);
            auto* out = reinterpret_cast<std::uint8_t*>(pcm->data() + old);
            const int got =
                swr_convert(m.resampler, &out, room,
                            const_cast<const std::uint8_t**>(f->extended_data), f->nb_samples);
            pcm->resize(old + static_cast<std::size_t>(std::max(got, 0)) * 2);
        }
        av_frame_unref(f);
    }
}

// Loops: take a picture if one is ready; else feed one queued packet; with the queue empty after
// demuxing ends, send the flush once; otherwise return false to ask for more packets. A picture
// that fails conversion is skipped and the loop goes on.
bool MovieDecoder::NextFrame(std::uint8_t* planes, std::int64_t* ptsMs) {
    if (!impl_ || videoEnded_) return false;
    Impl& m = *impl_;
    for (;;) {
        const int result = avcodec_receive_frame(m.video, m.frame);
        if (result == 0) {
            if (ConvertFrame(planes, ptsMs)) return true;
            continue;
        }
        if (result == AVERROR(EAGAIN)) {
            if (!m.videoQueue.empty()) {
                AVPacket* packet = m.videoQueue.front();
                m.videoQueue.pop_front();
                queuedBytes_ -= static_cast<std::size_t>(packet->size);
                // The packet is freed whether or not the decoder took it; a refused one counts as
                // damage.
                if (avcodec_send_packet(m.video, packet) < 0) ++decodeErrors_;
                av_packet_free(&packet);
                continue;
            }
            if (demuxEnded_ && !flushSent_) {
                flushSent_ = true;
                // A null packet drains the decoder: its held pictures come out, then AVERROR_EOF.
                avcodec_send_packet(m.video, nullptr);
                continue;
            }
            return false;
        }
        // The end after the flush, or a decoder that cannot go on.
        if (result != AVERROR_EOF) ++decodeErrors_;
        videoEnded_ = true;
        return false;
    }
}

// Frames of a bad size or format are counted and skipped. The frame is unreferenced either way so
// it can be reused.
bool MovieDecoder::ConvertFrame(std::uint8_t* planes, std::int64_t* ptsMs) {
    AVFrame* f = impl_->frame;
    const bool ok = f->width > 0 && f->height > 0 && f->width <= kMaxSize &&
                    f->height <= kMaxSize && f->format >= 0 && CopyPlanes(planes);
    if (!ok) {
        ++decodeErrors_;
        av_frame_unref(f);
        return false;
    }
    *ptsMs = NextPts();
    av_frame_unref(f);
    return true;
}

// MPEG-1 pictures are already 4:2:0 planes of the declared size: their rows
// are copied as they are. Any other layout, and a picture of another size
// than the declared one, goes through the scaler into that form, so the
// buffers and textures never change.
bool MovieDecoder::CopyPlanes(std::uint8_t* planes) {
    Impl& m = *impl_;
    AVFrame* f = m.frame;
    // Planes are packed back to back. Example: 352 x 240 gives Y 84480 bytes, then U and V of 176
    // x 120 = 21120 each, 126720 in all.
    const int cw = ChromaSize(width_), ch = ChromaSize(height_);
    std::uint8_t* out[4] = {planes, planes + static_cast<std::size_t>(width_) * height_, nullptr,
                            nullptr};
    out[2] = out[1] + static_cast<std::size_t>(cw) * ch;
    // Strides equal the widths: rows carry no padding.
    const int strides[4] = {width_, cw, cw, 0};
    if (f->format == AV_PIX_FMT_YUV420P && f->width == width_ && f->height == height_) {
        av_image_copy_plane(out[0], strides[0], f->data[0], f->linesize[0], width_, height_);
        av_image_copy_plane(out[1], strides[1], f->data[1], f->linesize[1], cw, ch);
        av_image_copy_plane(out[2], strides[2], f->data[2], f->linesize[2], cw, ch);
        return true;
    }
    // Reuses the scaler while the source size and format stay the same, and rebuilds it when they
    // change.
    m.scaler = sws_getCachedContext(m.scaler, f->width, f->height,
                                    static_cast<AVPixelFormat>(f->format), width_, height_,
                                    AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m.scaler) return false;
    sws_scale(m.scaler, f->data, f->linesize, 0, f->height, out, strides);
    return true;
}

// The picture's time in ms from the movie's start: its own stamp when it
// moves forward by a sane step, else one picture after the last.
std::int64_t MovieDecoder::NextPts() {
    // Example with frameMs 40 and last 1000: a stamp of 1040 is kept; stamps of 20000 (beyond 1000
    // + 10000) or 900 (backwards) both give 1040. The first picture gets 0.
    Impl& m = *impl_;
    const std::int64_t pts = m.frame->best_effort_timestamp;
    std::int64_t ms = lastPts_ < 0 ? 0 : lastPts_ + frameMs_;
    if (pts != AV_NOPTS_VALUE) {
        if (m.startPts == AV_NOPTS_VALUE) m.startPts = pts;
        // Example: time base 1/90000 and a stamp 3003 past the start gives 33 ms.
        const std::int64_t stamped = av_rescale_q(pts - m.startPts, m.videoTimeBase, {1, 1000});
        if (stamped > lastPts_ && stamped <= std::max<std::int64_t>(lastPts_, 0) + kMaxPtsJumpMs)
            ms = stamped;
    }
    // Keeps times strictly increasing.
    lastPts_ = std::max<std::int64_t>(ms, lastPts_ + 1);
    return lastPts_;
}

}  // namespace movie
