// The decoder against a literal point-by-point reading of the packet rules, including windows
// whose xmax lies below xmin, where the 16-bit column counter wraps within a row.
#include <gtest/gtest.h>

#include <random>

#include "PictureFixture.h"

namespace duomaze::testing_pictures {
namespace {

struct Outcome {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(std::size_t{320} * 200, 0);
  Pen pen{160, 100};  // where the mode switch leaves the pen
  int colour = 15;
  std::int64_t bytesRead = 0;
};

// One point per step, exactly as the rules say, on a screen fresh from the mode switch and with
// an empty block.
Outcome decodeLiterally(const Bytes& file, const Window& window) {
  Outcome out;
  const auto next = [&]() -> int {
    const auto offset = static_cast<std::size_t>(128 + out.bytesRead++);
    return offset < file.size() ? file[offset] : 32;
  };
  auto x = static_cast<std::int16_t>(window.xmin);
  auto y = static_cast<std::int16_t>(window.ymin);
  while (y <= window.ymax) {
    int run = 1;
    int colour = next();
    if (colour >= 192) {
      run = colour - 192;
      colour = next();
    }
    for (int i = 0; i < run; ++i) {
      if (x >= 0 && x < 320 && y >= 0 && y < 200) {
        out.pixels[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(colour);
      }
      out.pen = {x, y};
      out.colour = colour;
      x = static_cast<std::int16_t>(x + 1);
      if (x == window.xmax + 1) {
        ++y;
        x = static_cast<std::int16_t>(window.xmin);
      }
    }
  }
  return out;
}

// Where the block position stands after n reads from an empty block.
float blockPositionAfter(std::int64_t reads) {
  if (reads == 0) {
    return 0.0F;
  }
  const std::int64_t used = (reads - 1) % 512 + 1;
  return used == 512 ? 0.0F : static_cast<float>(used + 1);
}

class DecodeModel : public PictureTest {
 protected:
  void expectSameAsModel(const Bytes& data, const Window& window, const std::string& what) {
    const Bytes file = pcxFile(window, data);
    write("PIC.PCX", file);
    decoder_ = {};
    services_.screen = {};  // so that show switches the mode afresh
    show("pic");
    const Outcome expected = decodeLiterally(file, window);
    for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
      ASSERT_EQ(frame().pixels[i], expected.pixels[i])
          << what << " at " << i % 320 << "," << i / 320;
    }
    EXPECT_EQ(services_.screen.pen, expected.pen) << what;
    EXPECT_EQ(services_.screen.drawStringColour, expected.colour) << what;
    EXPECT_EQ(decoder_.blockPosition, blockPositionAfter(expected.bytesRead)) << what;
    // The next picture starts from the same block either way.
    const std::size_t used =
        decoder_.blockPosition < 1.0F ? 512 : static_cast<std::size_t>(decoder_.blockPosition) - 1;
    const std::size_t blockStart =
        128 + static_cast<std::size_t>(expected.bytesRead - 1) / 512 * 512;
    for (std::size_t i = 0; i < used && expected.bytesRead > 0; ++i) {
      const std::size_t offset = blockStart + i;
      ASSERT_EQ(decoder_.block[i], offset < file.size() ? file[offset] : 32)
          << what << " byte " << i;
    }
  }
};

TEST_F(DecodeModel, RandomWindowsAndPacketsMatchThePointByPointRules) {
  std::mt19937 random(20240607);
  const auto between = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int round = 0; round < 60; ++round) {
    Window window;
    window.xmin = between(0, 319);
    const bool wrapping = between(0, 3) == 0;
    window.xmax = wrapping ? between(-30, window.xmin - 1) : between(window.xmin, 319);
    window.ymin = between(0, 199);
    window.ymax = std::min(199, window.ymin + between(-1, wrapping ? 1 : 12));
    Bytes data(static_cast<std::size_t>(between(0, 1500)));
    for (std::uint8_t& byte : data) {
      const int kind = between(0, 9);
      byte = static_cast<std::uint8_t>(kind < 4    ? between(192, 255)
                                       : kind == 4 ? 192
                                                   : between(0, 255));
    }
    SCOPED_TRACE(round);
    expectSameAsModel(data, window,
                      "round " + std::to_string(round) + " window " + std::to_string(window.xmin) +
                          "," + std::to_string(window.ymin) + " to " + std::to_string(window.xmax) +
                          "," + std::to_string(window.ymax));
    if (HasFatalFailure()) {
      return;
    }
  }
}

TEST_F(PictureTest, RowWithXmaxBelowXminRunsThroughTheWholeColumnRange) {
  // Columns 300 to 32767, then -32768 to 9: 65246 points, of which 300..319 and 0..9 show.
  Bytes data = {0xC0 + 20, 1};
  int hidden = 65246 - 20 - 10;
  while (hidden > 0) {
    const int run = std::min(hidden, 63);
    data.insert(data.end(), {static_cast<std::uint8_t>(0xC0 + run), 2});
    hidden -= run;
  }
  data.insert(data.end(), {0xC0 + 10, 3});
  write("PIC.PCX", pcxFile({300, 0, 9, 0}, data));
  show("pic");
  for (int x = 0; x < 320; ++x) {
    ASSERT_EQ(pixel(x, 0), x >= 300 ? 1 : x < 10 ? 3 : 0) << "column " << x;
  }
  EXPECT_EQ(paintedPixels(), 30);
  EXPECT_EQ(services_.screen.pen, (Pen{9, 0}));
}

TEST_F(PictureTest, FullTurnRowsOverTheWholeScreenStayCheap) {
  // xmax one below xmin: every row is 65536 points, 200 rows, and the file holds no pixel data
  // at all, so 13 million blank bytes would be read one by one. They are skipped instead; the
  // refill count shows it.
  std::array<std::uint8_t, 768> palette{};
  palette.fill(100);  // one point per byte, like the blanks after it
  write("PIC.PCX", pcxFile({1, 0, 0, 199}, {}, palette));
  show("pic");
  EXPECT_LT(decoder_.refills, 10U);
  EXPECT_EQ(pixel(0, 0), 32);  // the last point of row 0
  for (int y = 1; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(pixel(x, y), 32) << x << "," << y;
    }
  }
  EXPECT_EQ(services_.screen.pen, (Pen{0, 199}));
  EXPECT_EQ(services_.screen.drawStringColour, 32);
  EXPECT_EQ(decoder_.blockPosition, blockPositionAfter(200LL * 65536));
}

}  // namespace
}  // namespace duomaze::testing_pictures
