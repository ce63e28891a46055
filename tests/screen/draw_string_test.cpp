/*
 * Tests runDrawString, the interpreter of draw-string command text, on a 640x480 screen. Commands
 * run left to right, moving the pen and drawing in the draw-string colour, while scale and
 * rotation commands change later moves; the pen and a pending b or n prefix carry into the next
 * call. Most cases are tables run through Moves, which starts at pen (10, 10) with colour 14 and
 * compares the pixels in colour 14 and the final pen. Malformed text raises illegal function call
 * after earlier commands have run, and a screen never switched to a graphics mode rejects any
 * string.
 */
#include <algorithm>
#include <string>

#include "screen/DrawString.h"
#include "screen/GraphicsFixture.h"
#include "screen/Numbers.h"
#include "screen/RuntimeError.h"

namespace duomaze {
namespace {

using testing_support::GraphicsTest;
using testing_support::GraphicsTestWithParam;
using testing_support::PointSet;

// column and row give inclusive runs, so column(10, 10, 13) is the four pixels that d3 draws from
// (10, 10).
PointSet column(int x, int top, int bottom) {
  PointSet points;
  for (int y = top; y <= bottom; ++y) {
    points.insert({x, y});
  }
  return points;
}

PointSet row(int y, int left, int right) {
  PointSet points;
  for (int x = left; x <= right; ++x) {
    points.insert({x, y});
  }
  return points;
}

PointSet joined(PointSet a, const PointSet& b) {
  a.insert(b.begin(), b.end());
  return a;
}

struct MoveCase {
  const char* name;
  const char* text;
  PointSet drawn;
  Pen pen;
};

// Every case starts with the pen at (10, 10) and the draw-string colour 14.
class Moves : public GraphicsTestWithParam<MoveCase> {
 protected:
  Moves() {
    screen.pen = {10, 10};
    screen.drawStringColour = 14;
  }
};

TEST_P(Moves, DrawAndMoveThePen) {
  runDrawString(screen, GetParam().text);
  EXPECT_EQ(pixelsOf(14), GetParam().drawn);
  EXPECT_EQ(screen.pen, GetParam().pen);
}

// A move draws from the old pen to the new one, both ends included; b moves without drawing, n
// returns the pen to where the move started, and a missing number counts as 1. A minus reverses
// the move and a plus is skipped, so u-2 goes down. Blanks and tabs inside a number are skipped, a
// semicolon ends it, and up to four digits are read, leading zeros included.
INSTANTIATE_TEST_SUITE_P(
    Steps, Moves,
    testing::Values(MoveCase{"Down3", "d3", column(10, 10, 13), {10, 13}},
                    MoveCase{"BlindDown3", "bd3", {}, {10, 13}},
                    MoveCase{"UpWithoutNumber", "u", {{10, 10}, {10, 9}}, {10, 9}},
                    MoveCase{"ThreeCommandsRunTogether",
                             "d5r1u5",
                             joined(column(10, 10, 15), column(11, 10, 15)),
                             {11, 10}},
                    MoveCase{"KeepPen", "nr5", row(10, 10, 15), {10, 10}},
                    MoveCase{"UpperCase", "BL5", {}, {5, 10}},
                    MoveCase{"UpRight", "e2", {{10, 10}, {11, 9}, {12, 8}}, {12, 8}},
                    MoveCase{"DownRight", "f2", {{10, 10}, {11, 11}, {12, 12}}, {12, 12}},
                    MoveCase{"DownLeft", "g2", {{10, 10}, {9, 11}, {8, 12}}, {8, 12}},
                    MoveCase{"UpLeft", "h2", {{10, 10}, {9, 9}, {8, 8}}, {8, 8}},
                    MoveCase{"NegativeReverses", "u-2", column(10, 10, 12), {10, 12}},
                    MoveCase{"PlusSkippedMinusNegates", "u+-2", column(10, 10, 12), {10, 12}},
                    MoveCase{"TwoMinusesCancel", "u--2", column(10, 8, 10), {10, 8}},
                    MoveCase{"BlanksInsideNumber", "r 1 0", row(10, 10, 20), {20, 10}},
                    MoveCase{"Tabs", "d\t3\t", column(10, 10, 13), {10, 13}},
                    MoveCase{"SemicolonEndsNumber", "r2;r3", row(10, 10, 15), {15, 10}},
                    MoveCase{"FourDigits", "r0003", row(10, 10, 13), {13, 10}},
                    MoveCase{"Zero", "u0", {{10, 10}}, {10, 10}}),
    testing_support::CaseName());

// m with bare numbers moves to an absolute point, while a sign before x makes both numbers offsets
// from the pen, so m+3,-3 from (10, 10) ends at (13, 7).
INSTANTIATE_TEST_SUITE_P(
    MovesTo, Moves,
    testing::Values(
        MoveCase{"Absolute", "m 10 , 14", column(10, 10, 14), {10, 14}},
        MoveCase{"BlindAbsolute", "bm50,60", {}, {50, 60}},
        MoveCase{"RelativePlus", "m+3,-3", {{10, 10}, {11, 9}, {12, 8}, {13, 7}}, {13, 7}},
        MoveCase{"RelativeMinus", "m-3,3", {{10, 10}, {9, 11}, {8, 12}, {7, 13}}, {7, 13}}),
    testing_support::CaseName());

// A prefix stays pending until a move uses it: in b c14 s4 r5 r1 the b outlasts c14 and s4 and
// makes r5 blind, then r1 draws from (15, 10) to (16, 10). Repeating b is still just blind.
INSTANTIATE_TEST_SUITE_P(
    Prefixes, Moves,
    testing::Values(MoveCase{"BlindAndKeep", "nbr5", {}, {10, 10}},
                    MoveCase{"BlindTwice", "bbr5", {}, {15, 10}},
                    MoveCase{
                        "PendingUntilTheNextMove", "b c14 s4 r5 r1", row(10, 15, 16), {16, 10}}),
    testing_support::CaseName());

// s8 doubles each step and s4 keeps it as it is; relative m offsets are scaled too, so s8m+2,0
// moves 4, while absolute targets are not.
INSTANTIATE_TEST_SUITE_P(
    Scale, Moves,
    testing::Values(MoveCase{"Double", "s8r3", row(10, 10, 16), {16, 10}},
                    // 3 * 3 / 4 drops its fraction towards zero in both directions.
                    MoveCase{"Fraction", "s3r3", row(10, 10, 12), {12, 10}},
                    MoveCase{"FractionBackwards", "s3l3", row(10, 8, 10), {8, 10}},
                    MoveCase{"RelativeMoveScaled", "s8m+2,0", row(10, 10, 14), {14, 10}},
                    MoveCase{"AbsoluteMoveNotScaled", "s8bm50,60", {}, {50, 60}}),
    testing_support::CaseName());

// Rotation turns later moves counter-clockwise as seen on the screen.
INSTANTIATE_TEST_SUITE_P(
    Rotation, Moves,
    testing::Values(
        MoveCase{"QuarterTurn", "a1r5", column(10, 5, 10), {10, 5}},
        MoveCase{"NinetyDegrees", "ta90r5", column(10, 5, 10), {10, 5}},
        MoveCase{"MinusNinetyDegrees", "ta-90r5", column(10, 10, 15), {10, 15}},
        MoveCase{"HalfTurn", "a2u2", column(10, 10, 12), {10, 12}},
        MoveCase{"ThreeQuarterTurns", "a3r5", column(10, 10, 15), {10, 15}},
        MoveCase{"FortyFiveDegrees", "ta45r4", {{10, 10}, {11, 9}, {12, 8}, {13, 7}}, {13, 7}},
        MoveCase{"BackToNone", "a1a0r2", row(10, 10, 12), {12, 10}},
        MoveCase{"AbsoluteMoveNotRotated", "a1bm50,60", {}, {50, 60}}),
    testing_support::CaseName());

struct ColourCase {
  const char* name;
  std::string text;
  std::uint8_t colour;
};

class ColourCommand : public GraphicsTestWithParam<ColourCase> {};

// Only drawStringColour changes; the current colour used by colour-less primitives stays 3.
TEST_P(ColourCommand, SetsOnlyTheDrawStringColour) {
  setCurrentColour(screen, 3);
  runDrawString(screen, GetParam().text);
  EXPECT_EQ(screen.drawStringColour, GetParam().colour);
  EXPECT_EQ(screen.currentColour, 3);
}

// Signs are skipped or cancel as in moves, so c+--14 gives 14; numbers above 15 become 15, and of
// two colour commands the last one wins.
INSTANTIATE_TEST_SUITE_P(
    Table, ColourCommand,
    testing::Values(ColourCase{"Plain", "c14", 14}, ColourCase{"UpperCase", "C14", 14},
                    ColourCase{"NumberTextWithBlank", "c" + numberText(14.0F), 14},
                    ColourCase{"BlankBetweenDigits", "c 1 4", 14},
                    ColourCase{"Signs", "c+--14", 14}, ColourCase{"Semicolon", "c14;", 14},
                    ColourCase{"Above15Is15", "c20", 15}, ColourCase{"LastOneCounts", "c1c2", 2}),
    testing_support::CaseName());

TEST_F(GraphicsTest, DrawStringColourCarriesOverUntilAPrimitiveSetsIt) {
  setCurrentColour(screen, 3);
  screen.pen = {10, 10};
  runDrawString(screen, "c14");
  // The c14 from the previous call still applies, so l3 draws from (10, 10) to (7, 10) in 14.
  runDrawString(screen, "l3");
  EXPECT_EQ(pixelsOf(14), row(10, 7, 10));
  drawLine(screen, 50, 50, 50, 50);  // colour omitted: the current colour 3
  // drawLine also made its colour the draw-string colour and left the pen at (50, 50), so r3 draws
  // in 3; the expected row includes the line's own pixel.
  runDrawString(screen, "r3");
  EXPECT_EQ(pixelsOf(3), row(50, 50, 53));
}

TEST_F(GraphicsTest, PrefixesCarryOverToTheNextString) {
  screen.pen = {10, 10};
  // A lone b stays pending across calls and makes the next string's r5 blind.
  runDrawString(screen, "b");
  runDrawString(screen, "r5");
  runDrawString(screen, "n");
  runDrawString(screen, "d2");
  // A fresh screen's draw-string colour is 15, so the n d2 line shows in 15 and the pen returns to
  // (15, 10).
  EXPECT_EQ(pixelsOf(15), column(15, 10, 12));
  EXPECT_EQ(screen.pen, (Pen{15, 10}));
}

TEST_F(GraphicsTest, PaintStringBuiltFromNumberTextFillsLikeThePlainOne) {
  const auto rectangleAndFill = [this](const std::string& paint) {
    // clearScreen resets the frame before each run, so the two results can be compared whole.
    clearScreen(services);
    // Outlines an 11-by-7 rectangle from (10, 10) to (20, 16) in 14 and leaves the pen inside it
    // at (12, 12).
    runDrawString(screen, "bm10,10 c14 r10 d6 l10 u6 bm12,12");
    runDrawString(screen, paint);
    return screen.frame.pixels;
  };
  const std::string text = numberText(14.0F);
  // Built with upper-case P and numberText for both numbers; the frame must equal the one from
  // plain p14,14.
  const auto built = rectangleAndFill("P" + text + "," + text);
  const auto plain = rectangleAndFill("p14,14");
  EXPECT_EQ(built, plain);
  // A count of 77 means the outline and every pixel inside it are 14 and nothing outside was
  // filled.
  EXPECT_EQ(std::ranges::count(plain, 14), 11 * 7);
}

TEST_F(GraphicsTest, LevelBackgroundStringFillsTheClearedScreen) {
  clearScreen(services);
  // After clearScreen the pen is at (320, 240), so these moves put it at (315, 245).
  runDrawString(screen, "bl5 bd5");
  EXPECT_EQ(screen.pen, (Pen{315, 245}));
  // The cleared screen has no pixel in border colour 8, so the fill spreads over the whole frame;
  // paint leaves the pen in place and makes 7 the draw-string colour.
  runDrawString(screen, "p7,8");
  EXPECT_EQ(std::ranges::count(screen.frame.pixels, 7), std::ssize(screen.frame.pixels));
  EXPECT_EQ(screen.pen, (Pen{315, 245}));
  EXPECT_EQ(screen.drawStringColour, 7);
}

TEST_F(GraphicsTest, BonusItemStringsDrawASolidDiamond) {
  // plotPoint leaves the pen at (100, 100) and a pixel in 7 where the diamond's inside will be.
  plotPoint(screen, 100, 100, 7);
  // From (100, 95) the four diagonal moves of 7 trace a diamond through (107, 102), (100, 109) and
  // (93, 102), and bd6 then leaves the pen inside it at (100, 101).
  runDrawString(screen, "bu5 c14f7g7h7e7 bd6");
  EXPECT_EQ(screen.pen, (Pen{100, 101}));
  runDrawString(screen, "p14,14");
  PointSet diamond;
  for (int y = 95; y <= 109; ++y) {
    for (int x = 93; x <= 107; ++x) {
      if (std::abs(x - 100) + std::abs(y - 102) <= 7) {
        diamond.insert({x, y});
      }
    }
  }
  EXPECT_EQ(pixelsOf(14), diamond);
  // The plotted pixel lies inside the diamond and is painted over, so no 7 remains.
  EXPECT_TRUE(pixelsOf(7).empty());
  EXPECT_EQ(screen.pen, (Pen{100, 101}));
}

TEST_F(GraphicsTest, MovesBeyondTheScreenAreClippedAndThePenSaturates) {
  // A sign makes M relative, so the way to (-100, -100) goes through (0, 0).
  runDrawString(screen, "bm0,0 bm-100,-100 c9 m700,700");
  // The line from (-100, -100) to (700, 700) is the diagonal x = y, and only (0, 0) to (479, 479)
  // lies on the frame: 480 pixels.
  EXPECT_EQ(pixelsOf(9).size(), 480U);
  EXPECT_EQ(pixel(479, 479), 9);
  // s255 makes each step 63.75 pixels, so r9999 would go past 637000; the pen stops at 32767 and
  // the line is cut at the right edge, x 639.
  runDrawString(screen, "bm10,10 c10 s255 r9999");
  EXPECT_EQ(screen.pen, (Pen{32767, 10}));
  EXPECT_EQ(pixelsOf(10), row(10, 10, 639));
}

struct ErrorCase {
  const char* name;
  const char* text;
};

class MalformedString : public GraphicsTestWithParam<ErrorCase> {};

// Each string draws a line from (10, 10) down to (10, 13) before the fault, which stays drawn.
TEST_P(MalformedString, StopsWithError5AfterTheCommandsBeforeIt) {
  screen.pen = {10, 10};
  const std::string text = std::string("d3 ") + GetParam().text;
  try {
    runDrawString(screen, text);
    FAIL() << "accepted " << text;
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code(), kIllegalFunctionCall);
  }
  EXPECT_EQ(pixelsOf(15), column(10, 10, 13));
  EXPECT_EQ(screen.pen, (Pen{10, 13}));
}

// Faults include a missing or negative number, a scale outside 1 to 255, a rotation outside 0 to
// 3, a turn beyond 360 either way, t without a, five digits, an m without both numbers and their
// comma, and characters that start no command.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedString,
    testing::Values(ErrorCase{"UnknownLetter", "z3"}, ErrorCase{"ColourAtTheEnd", "c"},
                    ErrorCase{"ColourMissingBeforeLetter", "cr5"},
                    ErrorCase{"ColourMissingBeforeSemicolon", "c;"},
                    ErrorCase{"NegativeColour", "c-1"}, ErrorCase{"PaintWithoutBorder", "p14"},
                    ErrorCase{"PaintWithoutBorderNumber", "p14,"},
                    ErrorCase{"PaintNegative", "p-1,14"}, ErrorCase{"ScaleZero", "s0"},
                    ErrorCase{"Scale256", "s256"}, ErrorCase{"ScaleNegative", "s-4"},
                    ErrorCase{"Angle4", "a4"}, ErrorCase{"AngleNegative", "a-1"},
                    ErrorCase{"Turn361", "ta361"}, ErrorCase{"TurnMinus361", "ta-361"},
                    ErrorCase{"TWithoutA", "t5"}, ErrorCase{"TurnWithoutNumber", "ta"},
                    ErrorCase{"SubString", "xa$;"}, ErrorCase{"VariableReference", "u=i;"},
                    ErrorCase{"FiveDigits", "u12345"}, ErrorCase{"FiveDigitsAtTheEnd", "c00014"},
                    ErrorCase{"MoveWithoutY", "m10"}, ErrorCase{"MoveWithoutComma", "m10 20"},
                    ErrorCase{"MoveWithoutX", "m,5"}, ErrorCase{"SignWithoutDigits", "r-"},
                    ErrorCase{"CommaAfterLetter", "u,"}, ErrorCase{"DigitWithoutCommand", "; 7"},
                    ErrorCase{"Punctuation", "%"}),
    testing_support::CaseName());

TEST(DrawStringOnStartupConsole, IsError5) {
  HeadlessHost host;
  // These services are never switched to a graphics mode, and there every string, even an empty
  // one, is an illegal function call.
  Services services(host);
  for (const char* text : {"r5", ""}) {
    try {
      runDrawString(services.screen, text);
      FAIL() << "accepted \"" << text << "\"";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.code(), kIllegalFunctionCall);
    }
  }
}

}  // namespace
}  // namespace duomaze
