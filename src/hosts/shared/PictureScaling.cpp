#include "hosts/shared/PictureScaling.h"

#include <algorithm>

namespace duomaze {
namespace {

// Room the desktop's frame and title bar take around a window, which its usable area does not
// leave out.
constexpr int kDecorationWidth = 32;
constexpr int kDecorationHeight = 64;

}  // namespace

PixelRect pictureArea(int outputWidth, int outputHeight, Scaling scaling) {
  const PixelRect filled = letterboxArea(outputWidth, outputHeight);
  if (scaling == Scaling::Fill) {
    return filled;
  }
  const int multiple = std::min(outputWidth / kPictureWidth, outputHeight / kPictureHeight);
  if (multiple < 1) {
    return filled;
  }
  const int width = kPictureWidth * multiple;
  const int height = kPictureHeight * multiple;
  return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

WindowSize initialWindowSize(int usableWidth, int usableHeight, Scaling scaling) {
  if (scaling == Scaling::WholeMultiples) {
    const int multiple = initialWindowScale(usableWidth, usableHeight);
    return {kPictureWidth * multiple, kPictureHeight * multiple};
  }
  const PixelRect area =
      letterboxArea(usableWidth - kDecorationWidth, usableHeight - kDecorationHeight);
  if (area.width < kPictureWidth) {
    return {kPictureWidth, kPictureHeight};
  }
  return {area.width, area.height};
}

std::vector<ScaleTap> coverageTaps(int areaSize, int pictureSize) {
  std::vector<ScaleTap> taps(static_cast<std::size_t>(std::max(areaSize, 0)));
  if (areaSize < pictureSize) {
    const std::vector<int> nearest = nearestPixels(areaSize, pictureSize);
    std::transform(nearest.begin(), nearest.end(), taps.begin(), [](int pixel) {
      return ScaleTap{pixel, 0};
    });
    return taps;
  }
  const auto area = static_cast<long long>(areaSize);
  const auto picture = static_cast<long long>(pictureSize);
  for (std::size_t i = 0; i < taps.size(); ++i) {
    // In units of 1 / areaSize picture pixels, output pixel i covers [i * picture, (i + 1) *
    // picture): at most one picture pixel's edge lies inside, as the area is the larger.
    const auto at = static_cast<long long>(i);
    const long long start = at * picture;
    const long long end = start + picture;
    const long long first = start / area;
    const long long edge = (first + 1) * area;
    const long long pastEdge = std::max(0LL, end - edge);
    // The share past the edge, rounded to the nearest 256th.
    const auto weight = static_cast<int>((pastEdge * kFullWeight + picture / 2) / picture);
    const bool inside = pastEdge == 0 || first + 1 >= picture;
    taps[i] = {static_cast<int>(first), inside ? 0 : weight};
  }
  return taps;
}

}  // namespace duomaze
