#include "hosts/shared/FramePresentation.h"

#include <algorithm>
#include <cstring>

namespace duomaze {

std::uint8_t componentTo8Bit(std::uint8_t sixBit) {
  // 63 is odd, so no value falls on a half: adding 31 before dividing rounds to nearest.
  return static_cast<std::uint8_t>((sixBit * 255 + 31) / 63);
}

std::array<std::uint32_t, 256> paletteToRgb(const Palette& palette) {
  std::array<std::uint32_t, 256> rgb{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const PaletteEntry& entry = palette[i];
    rgb[i] = (std::uint32_t{componentTo8Bit(entry.red)} << 16U) |
             (std::uint32_t{componentTo8Bit(entry.green)} << 8U) | componentTo8Bit(entry.blue);
  }
  return rgb;
}

void convertFrame(const IndexedFrame& frame, std::span<std::uint32_t> out, int pitchPixels) {
  const std::array<std::uint32_t, 256> rgb = paletteToRgb(frame.palette);
  const auto width = static_cast<std::size_t>(frame.width);
  for (std::size_t y = 0; y < static_cast<std::size_t>(frame.height); ++y) {
    const std::uint8_t* source = frame.pixels.data() + y * width;
    std::uint32_t* target = out.data() + y * static_cast<std::size_t>(pitchPixels);
    std::transform(source, source + width, target,
                   [&rgb](std::uint8_t index) { return rgb[index]; });
  }
}

RowSpan changedRows(const IndexedFrame& shown, const IndexedFrame& next) {
  if (shown.width != next.width || shown.height != next.height || shown.palette != next.palette ||
      shown.pixels.size() != next.pixels.size()) {
    return {0, next.height};
  }
  const auto width = static_cast<std::size_t>(next.width);
  const auto rowDiffers = [&](int y) {
    const std::size_t start = static_cast<std::size_t>(y) * width;
    return std::memcmp(shown.pixels.data() + start, next.pixels.data() + start, width) != 0;
  };
  int first = 0;
  while (first < next.height && !rowDiffers(first)) {
    ++first;
  }
  if (first == next.height) {
    return {};
  }
  int end = next.height;
  while (!rowDiffers(end - 1)) {
    --end;
  }
  return {first, end};
}

std::vector<int> nearestPixels(int areaSize, int pictureSize) {
  std::vector<int> source(static_cast<std::size_t>(std::max(areaSize, 0)));
  for (std::size_t i = 0; i < source.size(); ++i) {
    // (i + 1/2) * pictureSize / areaSize, in whole numbers.
    source[i] = static_cast<int>((2 * static_cast<long long>(i) + 1) * pictureSize /
                                 (2 * static_cast<long long>(areaSize)));
  }
  return source;
}

PixelRect letterboxArea(int outputWidth, int outputHeight) {
  // The limiting side is used in full; the other one gets the 4:3 share, rounded down.
  const bool wide = outputWidth * 3 >= outputHeight * 4;
  const int width = wide ? outputHeight * 4 / 3 : outputWidth;
  const int height = wide ? outputHeight : outputWidth * 3 / 4;
  return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

int initialWindowScale(int usableWidth, int usableHeight) {
  return std::max(1, std::min(usableWidth / kPictureWidth, usableHeight / kPictureHeight));
}

void FrameShow::show(const IndexedFrame& frame) {
  const std::string failure = present_(frame);
  if (failure.empty()) {
    failing_ = false;
    return;
  }
  if (!failing_) {
    report_("duomaze: " + failure + "; the game goes on\n");
    failing_ = true;
  }
}

}  // namespace duomaze
