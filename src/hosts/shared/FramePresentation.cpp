/*
 * Prepares indexed frames for a screen: the palette as RGB, the rows that changed, per-axis
 * scaling maps, and the letterboxed 4:3 area. FramePresenter keeps its own copy of the frame on
 * show. update first checks the frame's address and change count, then diffs rows through
 * changedRowRuns, which narrows to the span from changedRows. It then copies only those rows into
 * its copy. FrameShow wraps a present callback so that a run of failures is reported once.
 */
#include "hosts/shared/FramePresentation.h"

#include <algorithm>
#include <cstring>

namespace duomaze {

std::array<std::uint32_t, 256> paletteToRgb(const Palette& palette) {
  // Entries past palette.size() stay zero, so they show as black.
  std::array<std::uint32_t, 256> rgb{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const PaletteEntry& entry = palette[i];
    rgb[i] = (std::uint32_t{componentTo8Bit(entry.red)} << 16U) |
             (std::uint32_t{componentTo8Bit(entry.green)} << 8U) | componentTo8Bit(entry.blue);
  }
  return rgb;
}

RowSpan changedRows(const IndexedFrame& shown, const IndexedFrame& next) {
  if (shown.width != next.width || shown.height != next.height || shown.palette != next.palette ||
      shown.pixels.size() != next.pixels.size()) {
    // A different shape or palette makes a row-by-row comparison meaningless, so every row counts
    // as changed.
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
  // This loop stops at row `first` at the latest, since that row is known to differ.
  while (!rowDiffers(end - 1)) {
    --end;
  }
  return {first, end};
}

std::vector<RowSpan> changedRowRuns(const IndexedFrame& shown, const IndexedFrame& next) {
  const RowSpan span = changedRows(shown, next);
  if (span.empty() || shown.pixels.size() != next.pixels.size() || shown.palette != next.palette ||
      shown.width != next.width) {
    return span.empty() ? std::vector<RowSpan>{} : std::vector<RowSpan>{span};
  }
  const auto width = static_cast<std::size_t>(next.width);
  std::vector<RowSpan> runs;
  for (int y = span.first; y < span.end; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * width;
    if (std::memcmp(shown.pixels.data() + start, next.pixels.data() + start, width) == 0) {
      continue;
    }
    // Adjacent differing rows merge: if rows 3, 4 and 7 differ, the runs are {3,5} and {7,8}.
    if (!runs.empty() && runs.back().end == y) {
      ++runs.back().end;
    } else {
      runs.push_back({y, y + 1});
    }
  }
  return runs;
}

bool FramePresenter::update(const IndexedFrame& frame) {
  changed_.clear();
  if (!pending(frame)) {
    return false;
  }
  if (known_) {
    changed_ = changedRowRuns(shown_, frame);
  } else if (frame.height > 0) {
    changed_.push_back({0, frame.height});
  }
  // The source and count are recorded even when no row differs, so pending stays false until the
  // frame changes again.
  source_ = &frame;
  sourceChanges_ = frame.changes;
  known_ = true;
  if (changed_.empty()) {
    return false;
  }
  // A new palette or size invalidates both the copy and the colours, so the whole frame is taken.
  if (frame.palette != shown_.palette || frame.pixels.size() != shown_.pixels.size()) {
    colours_ = paletteToRgb(frame.palette);
    shown_ = frame;
    return true;
  }
  const auto width = static_cast<std::size_t>(frame.width);
  for (const RowSpan& run : changed_) {
    std::copy(frame.pixels.begin() +
                  static_cast<std::ptrdiff_t>(static_cast<std::size_t>(run.first) * width),
              frame.pixels.begin() +
                  static_cast<std::ptrdiff_t>(static_cast<std::size_t>(run.end) * width),
              shown_.pixels.begin() +
                  static_cast<std::ptrdiff_t>(static_cast<std::size_t>(run.first) * width));
  }
  shown_.width = frame.width;
  shown_.height = frame.height;
  return true;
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
  // A usable area of 1920x1040 gives min(3, 2) = 2.
  return std::max(1, std::min(usableWidth / kPictureWidth, usableHeight / kPictureHeight));
}

void FrameShow::show(const IndexedFrame& frame) {
  const std::string failure = present_(frame);
  if (failure.empty()) {
    failing_ = false;
    return;
  }
  // Only the first failure after a success is reported; the next success resets this.
  if (!failing_) {
    report_("duomaze: " + failure + "; the game goes on\n");
    failing_ = true;
  }
}

}  // namespace duomaze
