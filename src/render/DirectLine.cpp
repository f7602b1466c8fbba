/*
 * Draws a crawling dashed polyline as quads. Draw advances clock_ with AdvanceClock, takes that
 * clock's pattern from PatternAt and asks Dashes for the lit pieces. Dashes walks the segments,
 * carrying the distance along the polyline into SegmentDashes so the pattern runs on across
 * corners. Each piece is then widened into one quad on the device's batch. Draw does nothing until
 * Create succeeds, and Release makes the line empty again.
 */
#include "render/DirectLine.h"

#include <cmath>

#include "app/Log.h"
#include "render/QuadBatch.h"
#include "render/RenderDevice.h"

namespace {

// The eight dash patterns, one per 50 ms of the cycle; bit 0 is the first
// step along the line.
constexpr std::uint32_t kPatterns[8] = {
    0x0FFFF000u, 0xFFF0000Fu, 0xFF0000FFu, 0xF0000FFFu,
    0x0000FFFFu, 0x000FFFF0u, 0x00FFFF00u, 0x0FFFF000u,
};

// Shorter steps would make thousands of quads per segment.
constexpr float kMinStepLength = 1.0f / 16;

bool Finite(const LinePoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Appends the lit parts of segment a..b, whose start lies dist pixels along
// the polyline.
void SegmentDashes(const LinePoint& a, const LinePoint& b, double length, double dist,
                   std::uint32_t pattern, double step, std::vector<DashPiece>* out) {
    // Unit direction; the caller passes only lengths above 0.
    const double dx = (b.x - a.x) / length;
    const double dy = (b.y - a.y) / length;
    auto at = [&](double t) {
        return LinePoint{static_cast<float>(a.x + dx * t), static_cast<float>(a.y + dy * t)};
    };
    // Example: dist 10 and step 1.5 give k = 6, whose step ends 7 x 1.5 - 10 = 0.5 pixels into the
    // segment.
    double k = std::floor(dist / step);  // index of the step the segment starts in
    double t = 0;
    double pieceStart = -1;  // start of the lit piece being built, -1 when none
    while (t < length) {
        const double end = std::min((k + 1) * step - dist, length);
        // The pattern repeats every 32 steps.
        const auto bit = static_cast<unsigned>(std::fmod(k, 32.0));
        const bool on = (pattern >> bit) & 1u;
        // Consecutive lit steps merge into one piece, closed where the first unlit step begins.
        if (on && pieceStart < 0) pieceStart = t;
        if (!on && pieceStart >= 0) {
            out->push_back({at(pieceStart), at(t)});
            pieceStart = -1;
        }
        // max keeps t from moving back when rounding puts end below it.
        t = std::max(t, end);
        k += 1;
    }
    // A piece still lit at the segment's end closes there, so a dash crossing a corner becomes two
    // pieces.
    if (pieceStart >= 0) out->push_back({at(pieceStart), at(length)});
}

}  // namespace

bool CDirectLine::Create(float width, float patternScale, RenderDevice* device) {
    // Releasing first leaves the line empty whenever Create fails.
    Release();
    const char* error = nullptr;
    // isfinite refuses NaN and infinity before the comparisons; width times scale below 1/16 would
    // make steps too short.
    if (!device || !device->Created())
        error = "D3DERR_INVALIDCALL";
    else if (!std::isfinite(width) || !std::isfinite(patternScale) || width <= 0 ||
             patternScale <= 0 || width * patternScale < kMinStepLength)
        error = "D3DXERR_INVALIDDATA";
    if (error) {
        app::gLog.Line(2, "CDirectLine::Create", 0, error);
        return false;
    }
    device_ = device;
    width_ = width;
    patternScale_ = patternScale;
    clock_ = 0;
    return true;
}

void CDirectLine::Release() {
    device_ = nullptr;
    clock_ = 0;
}

std::uint32_t CDirectLine::PatternAt(int clockMs) {
    // Example: 0..49 ms is pattern 0, 349 is pattern 6, and 350 clamps to 7; a negative clock
    // gives 0.
    int number = clockMs / kStepMs;
    if (number < 0) number = 0;
    if (number > 7) number = 7;
    return kPatterns[number];
}

int CDirectLine::AdvanceClock(int clockMs, std::uint32_t elapsedMs) {
    // 64 bits: a long pause must not overflow the sum.
    std::int64_t clock = static_cast<std::int64_t>(clockMs < 0 ? 0 : clockMs) + elapsedMs;
    // Example: 340 + 20 = 360 becomes 10 and 700 becomes 0, but 350 stays 350.
    if (clock > kCycleMs) clock %= kCycleMs;
    return static_cast<int>(clock);
}

std::vector<DashPiece> CDirectLine::Dashes(const LinePoint* points, int count,
                                           std::uint32_t pattern, float stepLength) {
    std::vector<DashPiece> pieces;
    // The negated comparison also refuses a NaN step length.
    if (!points || count < 2 || !(stepLength >= kMinStepLength)) return pieces;
    double dist = 0;
    for (int i = 0; i + 1 < count; ++i) {
        const LinePoint& a = points[i];
        const LinePoint& b = points[i + 1];
        // A segment with a non-finite end is skipped without adding to dist.
        if (!Finite(a) || !Finite(b)) continue;
        const double length =
            std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
        if (length > 0 && length <= kMaxSegment)
            SegmentDashes(a, b, length, dist, pattern, stepLength, &pieces);
        // Every finite segment, drawn or too long to draw, moves the pattern on by its length.
        dist += length;
    }
    return pieces;
}

void CDirectLine::Draw(const LinePoint* points, int count, std::uint32_t argb,
                       std::uint32_t elapsedMs) {
    if (Empty()) return;
    clock_ = AdvanceClock(clock_, elapsedMs);
    const float half = width_ / 2;
    for (const DashPiece& piece :
         Dashes(points, count, PatternAt(clock_), width_ * patternScale_)) {
        const float dx = piece.b.x - piece.a.x;
        const float dy = piece.b.y - piece.a.y;
        const float length = std::hypot(dx, dy);
        if (length <= 0) continue;
        // Half the width to either side of the centre line.
        const float nx = -dy / length * half;
        const float ny = dx / length * half;
        // Both ends of the piece on either side of the centre line, all in the line's colour.
        const QuadVertex corners[4] = {
            {piece.a.x - nx, piece.a.y - ny, 0, 0, 0, argb},
            {piece.b.x - nx, piece.b.y - ny, 0, 0, 0, argb},
            {piece.a.x + nx, piece.a.y + ny, 0, 0, 0, argb},
            {piece.b.x + nx, piece.b.y + ny, 0, 0, 0, argb},
        };
        device_->Quads().Add(corners, nullptr, QuadBlend::Normal);
    }
}
