/*
 * Tests audio::Mixer, SoundBuffer and AutoResetEvent. Buffers hold little-endian 16-bit samples
 * written through Write, are registered with Mixer::Add and are started with Play(loop). Mix then
 * fills interleaved stereo output, summing the playing buffers at their gains, clipping the sum to
 * 16 bits and filling the rest with silence. Positions and notification offsets count bytes of the
 * buffer. A notification sets its AutoResetEvent in the pull that mixes its frame. Add and Remove
 * may run on a thread other than the one calling Mix.
 */
#include "audio/Mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

using audio::AutoResetEvent;
using audio::Mixer;
using audio::SoundBuffer;
using Samples = std::vector<std::int16_t>;

// Low byte first, two bytes per sample: -1 becomes 0xFF, 0xFF.
std::vector<std::uint8_t> LittleEndian(const Samples& samples) {
    std::vector<std::uint8_t> bytes;
    for (std::int16_t s : samples) {
        const auto v = static_cast<std::uint16_t>(s);
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return bytes;
}

// The buffer is sized to exactly the samples' bytes, and the whole write is expected to fit.
std::unique_ptr<SoundBuffer> MakeBuffer(int channels, const Samples& samples) {
    auto buffer =
        std::make_unique<SoundBuffer>(channels, static_cast<std::uint32_t>(samples.size() * 2));
    const auto bytes = LittleEndian(samples);
    EXPECT_EQ(buffer->Write(0, bytes.data(), static_cast<std::uint32_t>(bytes.size())),
              bytes.size());
    return buffer;
}

Samples Pull(Mixer& mixer, int frames) {
    // The output is prefilled with 12345, so any sample Mix leaves unwritten shows in the
    // comparison. There are two output samples per frame.
    Samples out(static_cast<std::size_t>(frames) * 2, 12345);
    mixer.Mix(out.data(), frames);
    return out;
}

TEST(MixerAttenuation, GainIsTenToTheAttenuationOverTwoThousandWithinTheClamp) {
    struct Case {
        int attenuation;
        int clamped;
        double gain;
    };
    // Gain is 10 to the power attenuation/2000, so -2342 gives 10^-1.171, about 0.0675.
    // GainOfAttenuation clamps first, so 300 gives 1.0 and -25000 gives 1e-5. The buffer stores
    // the clamped value.
    const Case cases[] = {
        {0, 0, 1.0},
        {-2342, -2342, 0.067453},   // volume 31
        {-9210, -9210, 2.4831e-5},  // volume 1
        {-10000, -10000, 1e-5},
        {300, 0, 1.0},
        {-25000, -10000, 1e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attenuation);
        EXPECT_EQ(audio::ClampAttenuation(c.attenuation), c.clamped);
        EXPECT_NEAR(audio::GainOfAttenuation(c.attenuation), c.gain, c.gain * 1e-4);
        SoundBuffer buffer(1, 4);
        buffer.SetAttenuation(c.attenuation);
        EXPECT_EQ(buffer.Attenuation(), c.clamped);
    }
}

TEST(MixerAttenuation, AppliesToTheMixAndTheFloorIsSilent) {
    auto buffer = MakeBuffer(1, Samples(8, 20000));
    Mixer mixer;
    ASSERT_TRUE(mixer.Add(buffer.get()));
    buffer->SetAttenuation(-2342);
    buffer->Play(true);
    // 20000 at gain 0.067453 is 1349.06, heard as 1349 on both sides of the mono buffer. At the
    // floor, 20000 × 1e-5 is 0.2, heard as 0.
    EXPECT_EQ(Pull(mixer, 1), (Samples{1349, 1349}));
    buffer->SetAttenuation(-10000);
    EXPECT_EQ(Pull(mixer, 1), (Samples{0, 0}));
}

// A one-shot shorter than the pull is heard whole, then silence; it stops and
// rewinds. The long case crosses the mixer's internal chunks.
TEST(MixerPlay, OneShotIsHeardWholeThenSilenceAndStops) {
    // 700 frames is the long case. Each run pulls 300 frames past the end to check the silent
    // tail.
    for (int frames : {5, 700}) {
        SCOPED_TRACE(frames);
        Samples samples;
        for (int i = 0; i < frames; ++i) {
            samples.push_back(static_cast<std::int16_t>(i + 1));
            samples.push_back(static_cast<std::int16_t>(-(i + 1)));
        }
        auto buffer = MakeBuffer(2, samples);
        Mixer mixer;
        ASSERT_TRUE(mixer.Add(buffer.get()));
        buffer->Play(false);
        const Samples out = Pull(mixer, frames + 300);
        Samples expected = samples;
        // The expected output is the buffer's own samples, followed by zeros up to the pulled
        // length.
        expected.resize(out.size(), 0);
        EXPECT_EQ(out, expected);
        EXPECT_FALSE(buffer->Playing());
        EXPECT_EQ(buffer->Position(), 0u);
        EXPECT_EQ(Pull(mixer, 4), Samples(8, 0));
    }
}

// A looping mono ramp pulled in odd sizes: every frame follows the previous
// one across the seam, and both sides carry the mono sample.
TEST(MixerPlay, LoopSeamIsSampleExactAndMonoGoesToBothSides) {
    const int length = 7;
    Samples ramp;
    for (int i = 0; i < length; ++i) ramp.push_back(static_cast<std::int16_t>(100 * (i + 1)));
    auto buffer = MakeBuffer(1, ramp);
    Mixer mixer;
    ASSERT_TRUE(mixer.Add(buffer.get()));
    buffer->Play(true);
    int frame = 0;
    // The odd pull sizes, including 601, put the seam at shifting places within a pull. frame
    // counts every frame heard across all pulls.
    for (int size : {3, 5, 11, 1, 601, 2, 13}) {
        const Samples out = Pull(mixer, size);
        for (int i = 0; i < size; ++i, ++frame) {
            const std::int16_t want = ramp[static_cast<std::size_t>(frame % length)];
            ASSERT_EQ(out[2 * i], want) << "frame " << frame;
            ASSERT_EQ(out[2 * i + 1], want) << "frame " << frame;
        }
    }
    EXPECT_TRUE(buffer->Playing());
    // Position counts bytes, two per mono frame. After 636 frames, 636 % 7 = 6, which gives 12.
    EXPECT_EQ(buffer->Position(), static_cast<std::uint32_t>(frame % length) * 2);
}

// Events at offset 0 and at the middle of a looping buffer of 8 stereo frames
// fire in the pull that mixes their frame: once per pass, at play start for
// offset 0 and again at each seam.
TEST(MixerNotifications, FireOncePerPassAtTheirOffsets) {
    const int length = 8;
    for (int step : {1, 3, 5}) {
        SCOPED_TRACE(step);
        auto buffer = MakeBuffer(2, Samples(length * 2, 0));
        AutoResetEvent start;
        AutoResetEvent half;
        // Offsets count bytes and a stereo frame is four bytes, so offset 16 is frame 4, the
        // middle of 8.
        const SoundBuffer::Notification positions[] = {{0, &start}, {length * 2, &half}};
        ASSERT_TRUE(buffer->SetNotifications(positions, 2));
        Mixer mixer;
        ASSERT_TRUE(mixer.Add(buffer.get()));
        buffer->Play(true);
        // Three passes run in steps of 1, 3 or 5 frames, and each pull's expected events come from
        // scanning the frames it mixes. Wait(0) checks and clears each event. With step 5, the
        // pull of frames 0 to 4 fires both events. Frames 5 to 9 fire start at the seam (frame 8),
        // and frames 10 to 14 fire half (frame 12).
        for (int from = 0; from < 3 * length; from += step) {
            Pull(mixer, step);
            bool wantStart = false;
            bool wantHalf = false;
            for (int f = from; f < from + step; ++f) {
                wantStart |= f % length == 0;
                wantHalf |= f % length == length / 2;
            }
            EXPECT_EQ(start.Wait(0), wantStart) << "frames from " << from;
            EXPECT_EQ(half.Wait(0), wantHalf) << "frames from " << from;
        }
    }
}

TEST(MixerNotifications, OneShotFiresOnceAndPositionsAreSetWhileStopped) {
    auto buffer = MakeBuffer(1, Samples(10, 1));
    AutoResetEvent middle;
    // The mono buffer holds 10 samples, which is 20 bytes. Offset 20 lies at the end and is
    // refused; offset 10 is frame 5.
    const SoundBuffer::Notification past[] = {{20, &middle}};
    EXPECT_FALSE(buffer->SetNotifications(past, 1));
    const SoundBuffer::Notification positions[] = {{10, &middle}};
    ASSERT_TRUE(buffer->SetNotifications(positions, 1));
    Mixer mixer;
    ASSERT_TRUE(mixer.Add(buffer.get()));
    buffer->Play(false);
    // A playing buffer refuses new notifications.
    EXPECT_FALSE(buffer->SetNotifications(positions, 1));
    // Four frames stop short of frame 5. The next 30 cross it and run past the end. After that the
    // one-shot neither fires again nor keeps playing.
    Pull(mixer, 4);
    EXPECT_FALSE(middle.Wait(0));
    Pull(mixer, 30);
    EXPECT_TRUE(middle.Wait(0));
    Pull(mixer, 30);
    EXPECT_FALSE(middle.Wait(0));
    EXPECT_FALSE(buffer->Playing());
}

TEST(MixerSum, TwoLoudBuffersClipInsteadOfWrapping) {
    auto a = MakeBuffer(2, {30000, -30000, 20000, 100});
    auto b = MakeBuffer(2, {30000, -30000, -25000, 200});
    Mixer mixer;
    ASSERT_TRUE(mixer.Add(a.get()));
    ASSERT_TRUE(mixer.Add(b.get()));
    a->Play(false);
    b->Play(false);
    // Left 30000+30000 clips to 32767, and right -60000 clips to -32768. 20000-25000 = -5000 and
    // 100+200 = 300 both fit. The third frame lies past both two-frame buffers and is silent.
    EXPECT_EQ(Pull(mixer, 3), (Samples{32767, -32768, -5000, 300, 0, 0}));
}

TEST(MixerSlots, RemovedOrStoppedBuffersAreNotHeardAndSlotsRunOut) {
    auto buffer = MakeBuffer(1, {7, 8, 9, 10});
    Mixer mixer;
    ASSERT_TRUE(mixer.Add(buffer.get()));
    // Adding a buffer that is already in succeeds without taking a second slot.
    EXPECT_TRUE(mixer.Add(buffer.get()));  // already in: one slot
    buffer->Play(true);
    EXPECT_EQ(Pull(mixer, 1), (Samples{7, 7}));
    buffer->Stop();
    EXPECT_EQ(Pull(mixer, 1), (Samples{0, 0}));
    // Stop keeps the cursor, so playing again resumes at the second sample, 8.
    buffer->Play(true);  // resumes at its cursor
    EXPECT_EQ(Pull(mixer, 1), (Samples{8, 8}));
    mixer.Remove(buffer.get());
    EXPECT_EQ(Pull(mixer, 1), (Samples{0, 0}));

    std::vector<std::unique_ptr<SoundBuffer>> many;
    // Filling all kSlots slots makes the next Add fail until one of them is removed.
    for (int i = 0; i < Mixer::kSlots; ++i) {
        many.push_back(std::make_unique<SoundBuffer>(1, 2));
        EXPECT_TRUE(mixer.Add(many.back().get()));
    }
    EXPECT_FALSE(mixer.Add(buffer.get()));
    mixer.Remove(many.front().get());
    EXPECT_TRUE(mixer.Add(buffer.get()));
}

// The feeder refills the half the cursor is not in while the buffer loops.
TEST(MixerWrite, RefillWhilePlayingIsHeardOnTheNextPassAndStopsAtTheEnd) {
    auto buffer = MakeBuffer(1, {1, 1, 2, 2});
    Mixer mixer;
    ASSERT_TRUE(mixer.Add(buffer.get()));
    buffer->Play(true);
    EXPECT_EQ(Pull(mixer, 1), (Samples{1, 1}));
    const auto fresh = LittleEndian({5, 6, 7});
    // The buffer is 8 bytes, so a 6-byte write at byte 4 is cut to the 4 bytes that fit, putting 5
    // and 6 in frames 2 and 3. The next four frames are 1, 5, 6, and then 1 again after the seam.
    EXPECT_EQ(buffer->Write(4, fresh.data(), 6), 4u);
    EXPECT_EQ(Pull(mixer, 4), (Samples{1, 1, 5, 5, 6, 6, 1, 1}));
}

// Buffers come and go on one thread while another pulls: once Remove returns
// the buffer may be freed.
TEST(MixerSlots, AddAndRemoveWhileAnotherThreadMixes) {
    Mixer mixer;
    std::atomic<bool> done{false};
    // The mixing thread pulls 256 frames at a time until done is set, overlapping every Add, Play
    // and Remove on the main thread.
    std::thread audio([&] {
        Samples out(256 * 2);
        while (!done.load()) mixer.Mix(out.data(), 256);
    });
    for (int i = 0; i < 300; ++i) {
        // Each buffer is freed at the end of its iteration, right after Remove returns.
        auto buffer = MakeBuffer(2, Samples(64, 1000));
        ASSERT_TRUE(mixer.Add(buffer.get()));
        buffer->Play(true);
        std::this_thread::yield();
        mixer.Remove(buffer.get());
    }
    done = true;
    audio.join();
}

TEST(AutoResetEvent, WakesOneWaitThenClearsItself) {
    AutoResetEvent event;
    // Wait(0) returns at once with whether the event was set, and clears it if so. Reset clears a
    // Set that no Wait has taken.
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    event.Reset();
    EXPECT_FALSE(event.Wait(0));

    std::thread setter([&] { event.Set(); });
    // A Set from another thread wakes a wait of up to 10000, and afterwards the event is clear
    // again.
    EXPECT_TRUE(event.Wait(10000));
    setter.join();
    EXPECT_FALSE(event.Wait(0));
}

}  // namespace
