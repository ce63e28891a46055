#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hosts/shared/FramePresentation.h"

namespace duomaze {
namespace {

TEST(FramePresentationTest, SixBitComponentsRoundToEightBits) {
  const std::vector<std::pair<int, int>> cases = {{0, 0},    {1, 4},    {21, 85},  {31, 125},
                                                  {32, 130}, {42, 170}, {62, 251}, {63, 255}};
  for (const auto& [sixBit, eightBit] : cases) {
    EXPECT_EQ(componentTo8Bit(static_cast<std::uint8_t>(sixBit)), eightBit) << sixBit;
  }
  // Every value agrees with v * 255 / 63 rounded to nearest.
  for (int v = 0; v < 64; ++v) {
    EXPECT_EQ(componentTo8Bit(static_cast<std::uint8_t>(v)), (v * 510 + 63) / 126) << v;
  }
}

TEST(FramePresentationTest, PaletteEntriesBecomeEightBitRgb) {
  Palette palette{};
  palette[0] = {63, 0, 0};
  palette[1] = {0, 42, 0};
  palette[2] = {0, 0, 21};
  palette[255] = {63, 63, 63};
  const std::array<std::uint32_t, 256> rgb = paletteToRgb(palette);
  EXPECT_EQ(rgb[0], 0xFF0000U);
  EXPECT_EQ(rgb[1], 0x00AA00U);
  EXPECT_EQ(rgb[2], 0x000055U);
  EXPECT_EQ(rgb[3], 0U);
  EXPECT_EQ(rgb[255], 0xFFFFFFU);
}

IndexedFrame blankFrame(int width, int height) {
  IndexedFrame frame;
  frame.width = width;
  frame.height = height;
  frame.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  return frame;
}

// A screen draws each changed row once: the first frame whole, then only the runs of rows that
// changed, nothing while the frame's count of changes stands still, everything again after the
// screen lost its picture.
TEST(FramePresenterTest, GivesEachChangeOnceAsRunsOfChangedRows) {
  FramePresenter presenter;
  IndexedFrame frame = blankFrame(4, 6);
  EXPECT_TRUE(presenter.pending(frame));
  ASSERT_TRUE(presenter.update(frame));
  EXPECT_EQ(presenter.changedRows(), (std::vector<RowSpan>{{0, 6}}));
  EXPECT_FALSE(presenter.pending(frame));
  EXPECT_FALSE(presenter.update(frame));
  EXPECT_TRUE(presenter.changedRows().empty());

  // Drawn but not counted: the count is what spares the comparison.
  frame.at(1, 1) = 5;
  EXPECT_FALSE(presenter.update(frame));
  frame.markChanged();
  frame.at(2, 2) = 5;
  frame.at(0, 4) = 7;
  ASSERT_TRUE(presenter.update(frame));
  EXPECT_EQ(presenter.changedRows(), (std::vector<RowSpan>{{1, 3}, {4, 5}}));

  // Counted, yet nothing differs from what is on show.
  frame.markChanged();
  EXPECT_TRUE(presenter.pending(frame));
  EXPECT_FALSE(presenter.update(frame));

  frame.markChanged();
  frame.palette[7] = {63, 0, 63};
  ASSERT_TRUE(presenter.update(frame));
  EXPECT_EQ(presenter.changedRows(), (std::vector<RowSpan>{{0, 6}}));
  EXPECT_EQ(presenter.colours()[7], 0xFF00FFU);

  presenter.forget();
  ASSERT_TRUE(presenter.update(frame));
  EXPECT_EQ(presenter.changedRows(), (std::vector<RowSpan>{{0, 6}}));

  // Handed over again, drawn afresh at the same place and count: looked at.
  frame.at(0, 0) = 9;
  presenter.frameHandedOver();
  ASSERT_TRUE(presenter.update(frame));
  EXPECT_EQ(presenter.changedRows(), (std::vector<RowSpan>{{0, 1}}));

  // Another frame, even with the same count, is looked at.
  IndexedFrame other = frame;
  other.at(3, 5) = 1;
  ASSERT_TRUE(presenter.update(other));
  EXPECT_EQ(presenter.changedRows(), (std::vector<RowSpan>{{5, 6}}));
}

// The browser redraws only the rows between the first and the last changed one.
TEST(FramePresentationTest, ChangedRowsSpanTheFirstToTheLastDifferingRow) {
  IndexedFrame shown;
  shown.width = 4;
  shown.height = 5;
  shown.pixels.assign(20, 0);
  struct Case {
    const char* what;
    std::function<void(IndexedFrame&)> change;
    RowSpan rows;
  };
  const std::vector<Case> cases = {
      {"nothing", [](IndexedFrame&) {}, {}},
      {"the first pixel", [](IndexedFrame& f) { f.at(0, 0) = 1; }, {0, 1}},
      {"the last pixel", [](IndexedFrame& f) { f.at(3, 4) = 1; }, {4, 5}},
      {"two rows apart",
       [](IndexedFrame& f) {
         f.at(3, 1) = 2;
         f.at(0, 3) = 2;
       },
       {1, 4}},
      {"the palette",
       [](IndexedFrame& f) {
         f.palette[9] = {1, 2, 3};
       },
       {0, 5}},
      {"the size",
       [](IndexedFrame& f) {
         f.height = 6;
         f.pixels.resize(24);
       },
       {0, 6}},
  };
  for (const Case& c : cases) {
    IndexedFrame next = shown;
    c.change(next);
    EXPECT_EQ(changedRows(shown, next), c.rows) << c.what;
  }
}

TEST(FramePresentationTest, PictureAreaIsTheLargestCentred4To3) {
  EXPECT_EQ(letterboxArea(640, 480), (PixelRect{0, 0, 640, 480}));
  EXPECT_EQ(letterboxArea(1280, 1024), (PixelRect{0, 32, 1280, 960}));
  EXPECT_EQ(letterboxArea(1920, 1080), (PixelRect{240, 0, 1440, 1080}));
  EXPECT_EQ(letterboxArea(800, 800), (PixelRect{0, 100, 800, 600}));
  EXPECT_EQ(letterboxArea(1001, 700), (PixelRect{34, 0, 933, 700}));
}

TEST(FramePresentationTest, WindowStartsAtTheLargestWholeMultipleThatFits) {
  EXPECT_EQ(initialWindowScale(1280, 1024), 2);
  EXPECT_EQ(initialWindowScale(1920, 1050), 2);
  EXPECT_EQ(initialWindowScale(2560, 1400), 2);
  EXPECT_EQ(initialWindowScale(2560, 1440), 3);
  EXPECT_EQ(initialWindowScale(3840, 2110), 4);
  EXPECT_EQ(initialWindowScale(1279, 2000), 1);
  EXPECT_EQ(initialWindowScale(600, 400), 1);
}

// A presenter that fails on the frames it is told to, as SDL may on a lost texture or device.
TEST(FrameShowTest, ABadFrameIsReportedOnceAndTheNextFrameTriesAgain) {
  const std::vector<bool> fails = {false, true, true, true, false, true, false};
  std::size_t call = 0;
  std::vector<std::uint8_t> shown;
  std::vector<std::string> reports;
  FrameShow show(
      [&](const IndexedFrame& frame) -> std::string {
        if (fails.at(call++)) {
          return "cannot show the screen: SDL_RenderCopy: lost";
        }
        shown.push_back(frame.pixels.at(0));
        return {};
      },
      [&](std::string_view report) { reports.emplace_back(report); });
  IndexedFrame frame;
  frame.width = 1;
  frame.height = 1;
  for (std::size_t pixel = 0; pixel < fails.size(); ++pixel) {
    frame.pixels = {static_cast<std::uint8_t>(pixel)};
    show.show(frame);
  }
  EXPECT_EQ(call, fails.size());  // every frame was tried, none skipped after a failure
  EXPECT_EQ(shown, (std::vector<std::uint8_t>{0, 4, 6}));
  // One report for the run of three failures, one for the failure after a good frame.
  ASSERT_EQ(reports.size(), 2U);
  EXPECT_EQ(reports[0],
            "duomaze: cannot show the screen: SDL_RenderCopy: lost; the game goes on\n");
}

}  // namespace
}  // namespace duomaze

namespace duomaze {
namespace {

// Whole multiples repeat each picture pixel as often; the 320x200 picture stretched to 4:3
// shows every row, in order, some five times and some four.
TEST(NearestPixelsTest, EachOutputPixelShowsThePicturePixelUnderItsCentre) {
  EXPECT_EQ(nearestPixels(4, 2), (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(nearestPixels(3, 3), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(nearestPixels(2, 4), (std::vector<int>{1, 3}));
  EXPECT_TRUE(nearestPixels(0, 480).empty());
  const std::vector<int> rows = nearestPixels(960, 200);
  std::vector<int> shown(200, 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_TRUE(rows[i] >= 0 && rows[i] < 200);
    ASSERT_TRUE(i == 0 || rows[i] == rows[i - 1] || rows[i] == rows[i - 1] + 1) << i;
    ++shown[static_cast<std::size_t>(rows[i])];
  }
  for (const int times : shown) {
    EXPECT_TRUE(times == 4 || times == 5) << times;
  }
}

}  // namespace
}  // namespace duomaze
