/*
 * Checks the PNG screenshots written by duomaze-replay, pixel by pixel. readPng uses libpng's
 * simplified API to load a file as packed 8-bit RGB into a Picture, whose pixels are stored row by
 * row from the top. The tests compare sizes and colours against a blank level's floor colour, the
 * black and white health text, and the closing picture.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "support/Replay.h"

namespace duomaze {
namespace {

using testing_support::runReplay;
using testing_support::TempFolder;
using testing_support::testData;

struct Rgb {
  std::uint8_t r, g, b;
  // The defaulted equality lets whole pixels be compared in ASSERT_EQ and against constants.
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  // Row-major index: with width 640, pixel (3, 2) is element 2 * 640 + 3 = 1283.
  [[nodiscard]] Rgb at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// On a file that cannot be opened, this records a test failure and returns a 0×0 Picture, so the
// caller's width check fails next.
Picture readPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    ADD_FAILURE() << "cannot read " << path;
    return picture;
  }
  // The format is set between begin and finish, so libpng converts any stored format to three
  // bytes per pixel, matching Rgb. Row stride 0 means tightly packed rows.
  image.format = PNG_FORMAT_RGB;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.pixels.resize(std::size_t{image.width} * image.height);
  png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr);
  return picture;
}

constexpr Rgb kFloor{170, 170, 170};  // palette entry 7 (42, 42, 42) at 8 bits
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

TEST(Shots, ABlankLevelIsFloorEverywhereButTheHealthLines) {
  TempFolder scratch;
  const auto shot = scratch.path() / "pass1.png";
  const auto first = scratch.path() / "pass0.png";
  const auto run = runReplay(scratch, {"--dir", testData("blank"), "--max-passes", "1", "--shot",
                                       "1=" + shot.string(), "--shot", "0=" + first.string()});
  EXPECT_EQ(run.status, 3) << run.errors;
  const Picture before = readPng(first);
  ASSERT_EQ(before.width, 640);
  ASSERT_EQ(before.height, 480);
  // ASSERT stops at the first wrong pixel instead of reporting up to 307200 failures.
  for (const Rgb& pixel : before.pixels) ASSERT_EQ(pixel, kFloor);

  const Picture picture = readPng(shot);
  ASSERT_EQ(picture.width, 640);
  int ink = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const Rgb pixel = picture.at(x, y);
      // Two text rows of 16 pixels, "Player N health: " and the number text: 31 columns.
      if (y < 32 && x < 31 * 8) {
        ASSERT_TRUE(pixel == kBlack || pixel == kWhite) << x << "," << y;
        ink += pixel == kWhite ? 1 : 0;
      } else {
        ASSERT_EQ(pixel, kFloor) << x << "," << y;
      }
    }
  }
  // At least 300 white pixels show that the health lines were actually drawn, not left all black.
  EXPECT_GT(ink, 300);
}

// Escape at pass 1 ends the game. The final shot is then the 320×200 closing screen rather than
// the 640×480 game screen.
TEST(Shots, FinalShotIsTheClosingPictureAt320x200) {
  TempFolder scratch;
  const auto final = scratch.path() / "final.png";
  const auto run =
      runReplay(scratch, {"--dir", testData("escape"), "--final-shot", final.string()}, "1 esc\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  const Picture picture = readPng(final);
  EXPECT_EQ(picture.width, 320);
  EXPECT_EQ(picture.height, 200);
  // No lost.pcx in that folder: a blank screen and the two lines in the default entry 2.
  int green = 0;
  for (const Rgb& pixel : picture.pixels) {
    if (pixel == Rgb{0, 170, 0})
      ++green;
    else
      ASSERT_EQ(pixel, kBlack);
  }
  // More than 100 green pixels show that the two lines were drawn.
  EXPECT_GT(green, 100);
}

}  // namespace
}  // namespace duomaze
