#include <gtest/gtest.h>

#include <filesystem>

#include "PictureFixture.h"
#include "pictures/Scenes.h"
#include "screen/DefaultPalettes.h"
#include "support/FrameHash.h"
#include "support/Golden.h"

namespace duomaze::testing_pictures {
namespace {

struct Scene {
  const char* file;
  void (*draw)(Services&);
};

// Brightness on the palette's 0 to 63 scale.
double luma(const PaletteEntry& e) {
  return 0.299 * e.red + 0.587 * e.green + 0.114 * e.blue;
}

class ClosingPicture : public PictureTest, public ::testing::WithParamInterface<Scene> {
 protected:
  ClosingPicture() { GetParam().draw(services_); }
};

// The closing lines are printed in entry 2 on text cells of entry 0 over the top left corner:
// text rows 1 and 2, columns 1 to 37. Entry 2 must stand out from entry 0 and from whatever the
// picture has around the lines there.
TEST_P(ClosingPicture, EntryTwoStandsOutOverTheTopLeftCorner) {
  const Palette& palette = frame().palette;
  const double text = luma(palette[2]);
  EXPECT_GE(text - luma(palette[0]), 30.0);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 37 * 8; ++x) {
      ASSERT_GE(text - luma(palette[pixel(x, y)]), 25.0) << "at " << x << "," << y;
    }
  }
}

TEST_P(ClosingPicture, HasAPaletteOfItsOwn) {
  const Palette& defaults = defaultVgaPalette256();
  int changed = 0;
  for (std::size_t i = 0; i < 256; ++i) {
    changed += frame().palette[i] == defaults[i] ? 0 : 1;
  }
  EXPECT_GE(changed, 128);
}

// The build writes the pictures into the game's folder; the game must show them exactly as
// they were drawn.
TEST_P(ClosingPicture, GameShowsTheBuiltFileAsDrawn) {
  const std::filesystem::path built = std::filesystem::path(DUOMAZE_GAME_DIR) / GetParam().file;
  if (!std::filesystem::exists(built)) {
    GTEST_SKIP() << built << " has not been built";
  }
  const IndexedFrame drawn = frame();
  HeadlessHost host;
  Services game(host, DUOMAZE_GAME_DIR);
  PcxDecoderState decoder;
  showPicture(game, decoder, GetParam().file);
  EXPECT_EQ(game.screen.frame.pixels, drawn.pixels);
  EXPECT_EQ(game.screen.frame.palette, drawn.palette);
}

// The pictures are drawn with floating-point scenes; a change to a scene or to a primitive it
// uses changes the hash. scripts/regen-golden pins the new pictures when that is meant.
TEST_P(ClosingPicture, MatchesItsPinnedHash) {
  const std::string name = std::filesystem::path(GetParam().file).stem().string();
  testing_support::expectGolden(testing_support::goldenFolder() / ("closing-" + name + ".hash"),
                                testing_support::frameHash(frame()) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Scenes, ClosingPicture,
                         ::testing::Values(Scene{"lost.pcx", pictures::drawLostScene},
                                           Scene{"victory.pcx", pictures::drawVictoryScene}),
                         [](const ::testing::TestParamInfo<Scene>& param) {
                           return param.index == 0 ? std::string("Lost") : std::string("Victory");
                         });

}  // namespace
}  // namespace duomaze::testing_pictures
