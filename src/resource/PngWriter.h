#pragma once
#include <cstdint>
#include <optional>
#include <vector>

// Encodes packed 8-bit samples, top row first, as PNG bytes: screenshots,
// the tools and the test games' pictures. nullopt when the size is not
// positive or the encoder fails.
enum class PngSamples { Rgb, Rgba };

std::optional<std::vector<std::uint8_t>> EncodePng(int width, int height,
                                                   const std::uint8_t* samples, PngSamples layout);
