#pragma once

#include <array>
#include <cstdint>
#include <functional>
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

// Every palette entry as 0x00RRGGBB.
[[nodiscard]] std::array<std::uint32_t, 256> paletteToRgb(const Palette& palette);

// The rows [first, end) that hold every pixel in which `next` differs from `shown`. A change of
// size or palette changes every row; no difference gives first == end.
struct RowSpan {
  int first = 0;
  int end = 0;
  [[nodiscard]] bool empty() const { return first >= end; }
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};
[[nodiscard]] RowSpan changedRows(const IndexedFrame& shown, const IndexedFrame& next);

// The runs of rows, top to bottom, that hold every pixel in which `next` differs from `shown`;
// rows that did not change stay out. A change of size or palette is one run of every row.
[[nodiscard]] std::vector<RowSpan> changedRowRuns(const IndexedFrame& shown,
                                                  const IndexedFrame& next);

// What a screen shows of the game's frames, so that a host draws only what changed: the one
// place on a frame's way to a screen that asks whether it changed. It asks twice: first the
// frame's count of its changes, which costs nothing while the game draws nothing, then the rows
// themselves, against its copy of what is on show.
class FramePresenter {
 public:
  // Whether the frame may differ from what is on show: another frame, or the same one at
  // another count of its changes. Compares no pixels.
  [[nodiscard]] bool pending(const IndexedFrame& frame) const {
    return !known_ || &frame != source_ || frame.changes != sourceChanges_;
  }
  // Takes the frame as on show. True when rows changed; changedRows() then names them and
  // colours() holds the frame's palette.
  bool update(const IndexedFrame& frame);
  [[nodiscard]] const std::vector<RowSpan>& changedRows() const { return changed_; }
  // The palette of what is on show, each entry 0x00RRGGBB.
  [[nodiscard]] const std::array<std::uint32_t, 256>& colours() const { return colours_; }
  // The screen lost its picture (exposed, resized, a failed draw): the next update changes
  // every row.
  void forget() { known_ = false; }
  // The frame was handed over anew (a display call), maybe drawn afresh at the same place and
  // count: the next update compares its rows whatever its count says.
  void frameHandedOver() { source_ = nullptr; }

 private:
  IndexedFrame shown_;
  const IndexedFrame* source_ = nullptr;
  std::uint64_t sourceChanges_ = 0;
  bool known_ = false;
  std::vector<RowSpan> changed_;
  std::array<std::uint32_t, 256> colours_ = paletteToRgb(Palette{});
};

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
