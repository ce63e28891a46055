/*
 * Builds the two default palettes once each, as function-local statics, from 6-bit components in 0
 * to 63. The 16-colour set mixes the levels 0, 21, 42 and 63, except that entry 6 has green 21.
 * The 256-entry palette repeats those 16 and appends a grey ramp and nine hue wheels.
 */
#include "screen/DefaultPalettes.h"

namespace duomaze {

namespace {

constexpr PaletteEntry kSixteen[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                       {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                       {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                       {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

constexpr std::uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// The five component levels of each hue wheel, low to high.
constexpr std::uint8_t kWheelLevels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};

// Levels of red, green and blue around the wheel, starting at blue: indexes into the five.
constexpr std::uint8_t kWheel[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};

Palette makeSixteen() {
  Palette palette{};
  for (int i = 0; i < 16; ++i) {
    palette[static_cast<std::size_t>(i)] = kSixteen[i];
  }
  return palette;
}

Palette makeVga256() {
  Palette palette = makeSixteen();
  for (int i = 0; i < 16; ++i) {
    palette[16 + static_cast<std::size_t>(i)] = {kGreys[i], kGreys[i], kGreys[i]};
  }
  // Nine wheels of 24 hues fill entries 32 to 247, since 32 + 9 × 24 = 248. For example, wheel 0's
  // second hue {1, 0, 4} becomes (16, 0, 63).
  std::size_t index = 32;
  for (const auto& levels : kWheelLevels) {
    for (const auto& hue : kWheel) {
      palette[index++] = {levels[hue[0]], levels[hue[1]], levels[hue[2]]};
    }
  }
  return palette;  // entries 248 to 255 stay black
}

}  // namespace

// The palette is built on the first call; every later call returns the same object.
const Palette& defaultPalette16() {
  static const Palette palette = makeSixteen();
  return palette;
}

const Palette& defaultVgaPalette256() {
  static const Palette palette = makeVga256();
  return palette;
}

}  // namespace duomaze
