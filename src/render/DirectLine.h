#pragma once
#include <cstdint>
#include <vector>

class RenderDevice;

// A point of a line in screen coordinates, pixel centres on whole numbers.
struct LinePoint {
    float x = 0;
    float y = 0;
};

// One lit piece of a dashed line: the part of a segment from a to b.
struct DashPiece {
    LinePoint a;
    LinePoint b;
};

// The dashed selection frame: an open polyline of the given width whose
// dashes crawl along it. Each draw advances a pattern clock by the elapsed
// time; every 50 ms of the 350 ms cycle selects the next of eight 32-step
// patterns. Drawn as untextured quads on the device's quad batch.
class CDirectLine {
  public:
    static constexpr int kCycleMs = 350;
    static constexpr int kStepMs = 50;

    // Width in pixels (the game uses 3) and the pattern scale (0.5). One
    // pattern step covers width x scale pixels along the line. False, with a
    // log line, when there is no device or the sizes are not positive; the
    // line then stays empty and draws nothing.
    bool Create(float width, float patternScale, RenderDevice* device);
    void Release();
    bool Empty() const { return device_ == nullptr; }

    // Advances the pattern clock by elapsedMs and draws the polyline through
    // the points; five points with the first repeated last make a frame. The
    // pattern runs on along the whole polyline from the first point.
    void Draw(const LinePoint* points, int count, std::uint32_t argb, std::uint32_t elapsedMs);

    int PatternClock() const { return clock_; }

    // The pattern of a clock value 0..350 (bit 0 is the first step).
    static std::uint32_t PatternAt(int clockMs);
    // The clock after adding elapsed: above 350 it wraps modulo 350, so 350
    // itself is kept (and shows the last pattern).
    static int AdvanceClock(int clockMs, std::uint32_t elapsedMs);
    // The lit pieces of a polyline for a pattern whose steps are stepLength
    // pixels long. Segments with non-finite ends or longer than kMaxSegment
    // pixels are left out (their length still moves the pattern on).
    static std::vector<DashPiece> Dashes(const LinePoint* points, int count, std::uint32_t pattern,
                                         float stepLength);
    static constexpr float kMaxSegment = 16384.0f;

  private:
    RenderDevice* device_ = nullptr;
    float width_ = 0;
    float patternScale_ = 0;
    int clock_ = 0;
};
