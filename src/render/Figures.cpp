/*
 * drawPlayer and drawMonster first try the recorded stamp and fall back to the
 * primitive-by-primitive drawing, which leaves the same pixels, pen and colours. The plain figures
 * are placed by offsets from the box corner that cellLeft and cellTop give. The bonus is always
 * drawn plain.
 */
#include "render/Figures.h"

#include <string>

#include "render/FigureStamps.h"
#include "render/Tiles.h"
#include "screen/DrawString.h"
#include "screen/Graphics.h"
#include "screen/Numbers.h"

namespace duomaze {

void drawPlayer(ScreenState& screen, float colour, float column, float row) {
  if (!stampPlayer(screen, colour, column, row)) {
    drawPlayerPlain(screen, colour, column, row);
  }
}

void drawMonster(ScreenState& screen, float column, float row) {
  if (!stampMonster(screen, column, row)) {
    drawMonsterPlain(screen, column, row);
  }
}

// The head is a radius-3 circle centred 5 right and 4 down in the box. The point plotted at its
// centre is where the first paint string starts. The second paint string starts from wherever the
// body strokes leave the pen.
void drawPlayerPlain(ScreenState& screen, float colour, float column, float row) {
  const float headX = cellLeft(column) + 5;
  const float headY = cellTop(row) + 4;
  drawCircle(screen, headX, headY, 3, roundToInteger(colour));
  plotPoint(screen, headX, headY);
  // Built from the number text on every call, so they carry its leading blank: "c 6", "P 6, 6".
  const std::string colourText = numberText(colour);
  const std::string colourString = "c" + colourText;
  const std::string paintString = "P" + colourText + "," + colourText;
  runDrawString(screen, paintString);
  runDrawString(screen, colourString);
  runDrawString(screen, "d3 l1 r2 l1 d1 l1 r2");
  runDrawString(screen, "l1 l5 d5 r1 u5 r9 d5r1u5");
  runDrawString(screen, "l3 d5l5u5r5 bl3 bd3");
  runDrawString(screen, paintString);
  runDrawString(screen, "br3 bu3 bd6 d6 l1 u6 bd6 bl4 u6l1d6");
}

// The centre sits 10 pixels into the box, so the radius-10 circle touches all four box edges: for
// cell (0, 0) the centre is (20, 20) and the circle spans 10 to 30. Radii 10 to 8 are drawn in
// colour 12, then 7 to 1 in colour 10.
void drawMonsterPlain(ScreenState& screen, float column, float row) {
  const float centreX = cellLeft(column) + 10;
  const float centreY = cellTop(row) + 10;
  setCurrentColour(screen, 12);
  for (float radius = 10; radius >= 8; radius -= 1) {
    drawCircle(screen, centreX, centreY, radius);
  }
  setCurrentColour(screen, 10);
  for (float radius = 7; radius >= 1; radius -= 1) {
    drawCircle(screen, centreX, centreY, radius);
  }
}

// The zero-length line sets the pen inside the box. From there the string moves up 5, outlines the
// diamond in colour 14 and moves back into it, where the paint fills up to that border.
void drawBonus(ScreenState& screen, float column, float row) {
  const float startX = cellLeft(column) + 11;
  const float startY = cellTop(row) + 8;
  drawLine(screen, startX, startY, startX, startY);
  runDrawString(screen, "bu5 c14f7g7h7e7 bd6");
  runDrawString(screen, "p14,14");
}

}  // namespace duomaze
