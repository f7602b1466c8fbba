// Movie costs; prints the ratios and times.
//   1. Decoding, converting and uploading each picture of a 640 x 480 MPEG-1
//      movie (the player's decoder and its textures) against FFmpeg's own
//      decoding of the same pictures with nothing else. Target: at most
//      1.5 x.
//   2. The main thread's cost per picture while a movie plays: the player's
//      Update (taking the due picture and uploading it) and drawing the
//      movie quad, flushed to GL. Target: under 2 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include "../demo/generator/MovieEncoder.h"
#include "BenchSetup.h"
#include "BenchTiming.h"
#include "movie/MovieDecoder.h"
#include "movie/MoviePlayer.h"
#include "movie/MovieTexture.h"
#include "render/QuadBatch.h"
#include "render/RenderDevice.h"
#include "render/Sprite.h"

namespace {

using bench::Clock;
// Both the generated movie and the plain decode use this picture size, and Draw writes kWidth x
// kHeight x 3 bytes of RGB.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Both decoders must return exactly this many pictures. It also sets the playing loop's deadline:
// kFrames * 40 + 500 ms, which is 4500 ms for 100 pictures.
constexpr int kFrames = 100;

double Ms(Clock::duration d) {
    return bench::Seconds(d) * 1e3;
}

// Moving bars and a gradient: every picture differs everywhere.
void Draw(int index, std::uint8_t* rgb) {
    // Each picture is different from the one before it. For example, at index 1 the pixel at x = 0
    // has red 6. The blue bars are 40 pixels wide and swap light and dark with every index,
    // because index is added before the & 1.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = rgb + (y * kWidth + x) * 3;
            p[0] = static_cast<std::uint8_t>((x + index * 6) & 255);
            p[1] = static_cast<std::uint8_t>((y * 2 + index * 3) & 255);
            p[2] = static_cast<std::uint8_t>(((x / 40 + index) & 1) ? 220 : 30);
        }
}

// FFmpeg alone: demux and decode every picture from memory, nothing else.
struct Memory {
    // Not owned: the vector must outlive the Memory and every read through it.
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

// The read callback for avio. It copies up to size bytes from position at, moves at forward, and
// returns AVERROR_EOF, not 0, once nothing is left. For example, 100000 bytes read through the
// 32768-byte buffer come as 32768, 32768, 32768, 1696, and then EOF.
int ReadMemory(void* opaque, std::uint8_t* buffer, int size) {
    auto* m = static_cast<Memory*>(opaque);
    const std::size_t left = m->bytes->size() - m->at;
    if (left == 0) return AVERROR_EOF;
    const int n = static_cast<int>(std::min<std::size_t>(left, static_cast<std::size_t>(size)));
    std::copy_n(m->bytes->data() + m->at, n, buffer);
    m->at += static_cast<std::size_t>(n);
    return n;
}

// Returns how many pictures FFmpeg decoded, or 0 if the input cannot be opened.
int PlainDecode(const std::vector<std::uint8_t>& bytes) {
    Memory memory{&bytes};
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(32768));
    AVIOContext* io = avio_alloc_context(buffer, 32768, 0, &memory, &ReadMemory, nullptr, nullptr);
    AVFormatContext* format = avformat_alloc_context();
    format->pb = io;
    // With this flag, avformat_close_input leaves io alone, so io and its buffer are freed by hand
    // below.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    int pictures = 0;
    // The format is named outright because there is no file name to probe.
    if (avformat_open_input(&format, nullptr, av_find_input_format("mpeg"), nullptr) == 0 &&
        avformat_find_stream_info(format, nullptr) >= 0) {
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        AVCodecContext* video = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(video, format->streams[stream]->codecpar);
        // Decoding runs on one thread, so the time is one thread's work.
        video->thread_count = 1;
        avcodec_open2(video, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        // Takes every picture the decoder has ready, and stops when it asks for more input or has
        // ended.
        auto drain = [&] {
            while (avcodec_receive_frame(video, frame) == 0) {
                ++pictures;
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream) {
                avcodec_send_packet(video, packet);
                drain();
            }
            av_packet_unref(packet);
        }
        // A null packet starts draining, so pictures the decoder still holds come out. Without it
        // the count can fall short of kFrames.
        avcodec_send_packet(video, nullptr);
        drain();
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
    }
    avformat_close_input(&format);
    // io->buffer is freed, not the first pointer, because avio may have replaced the buffer it was
    // given.
    av_freep(&io->buffer);
    avio_context_free(&io);
    return pictures;
}

// The player's decoder with its conversion, each picture uploaded.
int EngineDecode(const std::vector<std::uint8_t>& bytes, RenderDevice* device, bool upload) {
    movie::MovieDecoder decoder;
    movie::OpenFailure why;
    if (!decoder.OpenMemory(bytes.data(), bytes.size(), false, &why)) return 0;
    CMovieTexture textures;
    if (!textures.SetMediaType(device, decoder.Width(), decoder.Height())) return 0;
    std::vector<std::uint8_t> picture(decoder.FrameBytes());
    int pictures = 0;
    // NextFrame hands over a converted picture when one is ready. Otherwise a packet is read; the
    // loop stops once reading fails and the video has ended.
    while (!decoder.VideoEnded()) {
        std::int64_t pts = 0;
        if (decoder.NextFrame(picture.data(), &pts)) {
            // With upload false, the timing covers decoding and conversion only.
            if (upload) textures.Upload(picture.data());
            ++pictures;
        } else if (!decoder.ReadPacket(nullptr) && decoder.VideoEnded()) {
            break;
        }
    }
    device->Finish();
    return pictures;
}

// The best time of one call of fn over `runs` runs, in milliseconds.
template <typename Fn>
double Best(int runs, Fn fn) {
    // BestOf gives seconds; this returns milliseconds.
    return bench::BestOf(runs, 1, fn) * 1e3;
}

}  // namespace

int main() {
    moviesynth::MovieShape shape;
    shape.width = kWidth;
    shape.height = kHeight;
    shape.frames = kFrames;
    shape.audio = false;
    shape.quality = 4;
    std::string why;
    // Draw paints each picture before encoding. An empty result means failure, with the reason in
    // why.
    const std::vector<std::uint8_t> bytes = moviesynth::EncodeMovie(shape, Draw, nullptr, &why);
    if (bytes.empty()) {
        std::fprintf(stderr, "no movie: %s\n", why.c_str());
        return 1;
    }
    bench::Headless headless;
    if (!headless.Open("movie bench")) return 1;
    RenderDevice& device = headless.Device();

    int plainPictures = 0, enginePictures = 0;
    // Each way gets five runs, and the best is kept. The ratio uses the run with uploads, so the
    // conversion-only run only shows where the time goes.
    const double plain = Best(5, [&] { plainPictures = PlainDecode(bytes); });
    const double engine = Best(5, [&] { enginePictures = EngineDecode(bytes, &device, true); });
    const double converted = Best(5, [&] { EngineDecode(bytes, &device, false); });
    // The timings compare like with like only if both decoders returned every picture.
    if (plainPictures != kFrames || enginePictures != kFrames) {
        std::fprintf(stderr, "decoded %d and %d pictures of %d\n", plainPictures, enginePictures,
                     kFrames);
        return 1;
    }
    std::printf("640 x 480 MPEG-1, %d pictures\n", kFrames);
    // Each whole-movie time in ms is divided by kFrames to give a per-picture figure.
    std::printf("  FFmpeg decode only:              %7.3f ms per picture\n", plain / kFrames);
    std::printf("  decode + convert:                %7.3f ms per picture\n", converted / kFrames);
    std::printf("  decode + convert + upload:       %7.3f ms per picture\n", engine / kFrames);
    std::printf("  ratio: %.2f x (target at most 1.5 x)\n", engine / plain);

    // The movie playing on the game clock: the main thread's part of each
    // frame in which a new picture was due.
    MoviePlayer player;
    if (!player.OpenMemory(&device, nullptr, bytes, false, 98.0f)) return 1;
    player.Run();
    double worst = 0, total = 0;
    int measured = 0;
    const auto end = Clock::now() + std::chrono::milliseconds(kFrames * 40 + 500);
    // Stops at the deadline as well, in case the player never reports completion.
    while (Clock::now() < end && player.CheckCompleted() == 0) {
        device.BeginScene();
        // FramesShown is read before Update. Only frames in which it rose are counted, so frames
        // with no new picture do not lower the mean.
        const int before = player.FramesShown();
        const auto start = Clock::now();
        player.Update();
        CSprite quad;
        // Covers the 800 x 600 screen. UMax and VMax limit the texture coordinates to the player's
        // part of its texture.
        quad.Set(0, 0, 800, 600, 0, 0, player.UMax(), player.VMax(), nullptr);
        quad.DrawPlanes(&device, player.CurrentPicture(), 0, 0, 800, 600);
        // The flush is inside the timed span, so the queued quad is counted. EndScene falls
        // outside it.
        device.Quads().Flush();
        const double ms = Ms(Clock::now() - start);
        device.EndScene();
        if (player.FramesShown() > before) {
            total += ms;
            worst = std::max(worst, ms);
            ++measured;
        }
        // A sleep of 16 ms gives about 60 frames a second, so several frames pass between
        // pictures.
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    // With no frame measured there is no mean to report, so the bench fails.
    if (measured == 0) {
        std::fprintf(stderr, "no picture was shown\n");
        return 1;
    }
    std::printf("main thread per shown picture (update + draw), %d pictures:\n", measured);
    std::printf("  mean %.3f ms, worst %.3f ms (target under 2 ms)\n", total / measured, worst);
    return 0;
}
