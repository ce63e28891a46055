#pragma once

#include <cstdint>
#include <vector>

#include "hosts/shared/FramePresentation.h"

namespace duomaze {

// How the picture fills the window: as large as the window allows, or at whole multiples of
// 640x480 only.
enum class Scaling { Fill, WholeMultiples };

// Where the picture goes in an output of the given size; the rest stays black. Filling, the
// largest centred 4:3 area; at whole multiples, the largest multiple of 640x480 that fits (an
// output smaller than 640x480 gets the largest 4:3 area, as there is no smaller multiple).
[[nodiscard]] PixelRect pictureArea(int outputWidth, int outputHeight, Scaling scaling);

struct WindowSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The size the window starts at on a desktop whose usable area is given: filling, the largest
// 4:3 size that leaves room for the window's frame and title bar; at whole multiples, the largest
// multiple that fits (initialWindowScale); never less than 640x480.
[[nodiscard]] WindowSize initialWindowSize(int usableWidth, int usableHeight, Scaling scaling);

// One output pixel along an axis: the picture pixel it shows, blended with the next one by
// `nextWeight` out of 256.
struct ScaleTap {
  int first = 0;
  int nextWeight = 0;
  friend bool operator==(const ScaleTap&, const ScaleTap&) = default;
};

inline constexpr int kFullWeight = 256;

// Crisp, even scaling along one axis: each output pixel shows the picture pixels it covers in
// the share it covers them, as if the picture were blown up by a very large whole multiple and
// then shrunk smoothly. Every picture pixel keeps whole output pixels of its own colour and
// only an output pixel that straddles the edge of two picture pixels mixes them, so that no
// pixel looks wider than its neighbour by a whole output pixel and edges stay sharp. At a whole
// multiple nothing is mixed, as with nearest-neighbour scaling. An area smaller than the
// picture falls back to nearest-neighbour.
[[nodiscard]] std::vector<ScaleTap> coverageTaps(int areaSize, int pictureSize);

// Mixes two colours of a 32-bit pixel format with 8-bit channels, `nextWeight` out of 256 of
// the second.
[[nodiscard]] constexpr std::uint32_t blendPixels(std::uint32_t first, std::uint32_t next,
                                                  int nextWeight) {
  const auto weight = static_cast<std::uint32_t>(nextWeight);
  const std::uint32_t keep = kFullWeight - weight;
  const std::uint32_t evenChannels =
      (((first & 0x00FF00FFU) * keep + (next & 0x00FF00FFU) * weight) >> 8U) & 0x00FF00FFU;
  const std::uint32_t oddChannels =
      ((((first >> 8U) & 0x00FF00FFU) * keep + ((next >> 8U) & 0x00FF00FFU) * weight)) &
      0xFF00FF00U;
  return evenChannels | oddChannels;
}

}  // namespace duomaze
