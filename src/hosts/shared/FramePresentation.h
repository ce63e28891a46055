#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/IndexedFrame.h"

namespace duomaze {

// The picture area of the window: 4:3 like the monitors the game was made for.
inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = 480;

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A 6-bit DAC component at 8 bits: v * 255 / 63, rounded.
[[nodiscard]] std::uint8_t componentTo8Bit(std::uint8_t sixBit);

// Every palette entry as 0x00RRGGBB.
[[nodiscard]] std::array<std::uint32_t, 256> paletteToRgb(const Palette& palette);

// Writes the frame as 0x00RRGGBB pixels into rows of `pitchPixels` pixels each.
void convertFrame(const IndexedFrame& frame, std::span<std::uint32_t> out, int pitchPixels);

// The rows [first, end) that hold every pixel in which `next` differs from `shown`. A change of
// size or palette changes every row; no difference gives first == end.
struct RowSpan {
  int first = 0;
  int end = 0;
  [[nodiscard]] bool empty() const { return first >= end; }
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};
[[nodiscard]] RowSpan changedRows(const IndexedFrame& shown, const IndexedFrame& next);

// Nearest-neighbour scaling along one axis: for each of the `areaSize` output pixels, the
// picture pixel under its centre.
[[nodiscard]] std::vector<int> nearestPixels(int areaSize, int pictureSize);

// The largest 4:3 area centred in an output of the given size; the rest stays black.
[[nodiscard]] PixelRect letterboxArea(int outputWidth, int outputHeight);

// How many times 640x480 the window starts: the largest whole multiple that fits the
// desktop's usable area, and at least 1.
[[nodiscard]] int initialWindowScale(int usableWidth, int usableHeight);

// Shows frames through a presenter that may fail on a single frame (a texture that cannot be
// locked, a copy that fails). A failure is reported once, until a frame is shown again, and the
// game goes on; the next frame tries again. Only a window that cannot be opened ends the game.
class FrameShow {
 public:
  // Shows a frame; returns what failed, or the empty text when the frame is on show.
  using Present = std::function<std::string(const IndexedFrame&)>;
  using Report = std::function<void(std::string_view)>;

  FrameShow(Present present, Report report)
      : present_(std::move(present)), report_(std::move(report)) {}

  void show(const IndexedFrame& frame);

 private:
  Present present_;
  Report report_;
  bool failing_ = false;
};

}  // namespace duomaze
