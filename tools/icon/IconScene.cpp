#include "icon/IconScene.h"

#include "render/Figures.h"
#include "render/Tiles.h"
#include "screen/DrawString.h"
#include "screen/Graphics.h"

namespace duomaze::icon {

namespace {

// What a size shows: the top-left corner of the square on the screen, its side in screen
// pixels, and the enlargement.
struct View {
  int left = 0;
  int top = 0;
  int side = 0;
  int scale = 1;
};

[[nodiscard]] View viewFor(int size) {
  // Player 1's box spans pixels 52 to 72. The small icon shows the figure whole with a band of
  // the walls above and to its left; the larger ones half a wall tile around the two players,
  // the bonus item and the exit.
  if (size < 96) {
    const int scale = size / 24;
    return {47, 50, size / scale, scale};
  }
  const int scale = size / 64;
  return {41, 41, size / scale, scale};
}

}  // namespace

void drawIconScene(Services& services) {
  ScreenState& screen = services.screen;
  setScreenMode(services, ScreenMode::Mode640x480x16);
  clearScreen(services);
  runDrawString(screen, "bl5 bd5 p7,8");  // the floor, as a level starts
  for (const float cell : {1.0F, 2.0F, 3.0F, 4.0F}) {
    drawWallTile(screen, cell, 1.0F);
    drawWallTile(screen, 1.0F, cell);
  }
  drawExitTile(screen, 3.0F, 3.0F);
  drawBonus(screen, 3.0F, 2.0F);
  eraseCell(screen, 2.0F, 2.0F);
  drawPlayer(screen, kPlayer1Colour, 2.0F, 2.0F);
  eraseCell(screen, 2.0F, 3.0F);
  drawPlayer(screen, kPlayer2Colour, 2.0F, 3.0F);
}

IndexedFrame iconFrame(const IndexedFrame& scene, int size) {
  const View view = viewFor(size);
  IndexedFrame icon;
  icon.width = size;
  icon.height = size;
  icon.palette = scene.palette;
  icon.pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  // A size that is not a whole multiple of the view leaves a margin, split evenly.
  const int margin = (size - view.side * view.scale) / 2;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int sceneX = view.left + (x - margin) / view.scale;
      const int sceneY = view.top + (y - margin) / view.scale;
      icon.at(x, y) = scene.contains(sceneX, sceneY) ? scene.at(sceneX, sceneY) : 0;
    }
  }
  return icon;
}

}  // namespace duomaze::icon
