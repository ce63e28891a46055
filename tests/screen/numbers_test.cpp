/*
 * Tests the number conversions: numberText turns a float into printed text, and readNumeric reads
 * text into a value with a flag that tells whether all of the text was used. roundToInteger,
 * numericValue and floorReal are checked directly. Tables pair each input with its expected
 * output.
 */
#include "screen/Numbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace duomaze {
namespace {

struct NumberTextCase {
  float value;
  const char* text;
};

class NumberTextTest : public testing::TestWithParam<NumberTextCase> {};

// The table shows the rules. A leading space stands in for a plus sign, and no zero comes before
// the point. Up to seven digits print plainly, so 1234567 stays as it is, while 12345678 becomes
// 1.234568E+07 with trailing zeros dropped.
TEST_P(NumberTextTest, FormatsLikeTheRunTimeLibrary) {
  EXPECT_EQ(numberText(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumberTextTest,
    testing::Values(NumberTextCase{0.0F, " 0"}, NumberTextCase{-1.0F, "-1"},
                    NumberTextCase{3.0F, " 3"}, NumberTextCase{10.0F, " 10"},
                    NumberTextCase{14.0F, " 14"}, NumberTextCase{0.5F, " .5"},
                    NumberTextCase{-0.25F, "-.25"}, NumberTextCase{1234567.0F, " 1234567"},
                    NumberTextCase{12345678.0F, " 1.234568E+07"},
                    NumberTextCase{10000000.0F, " 1E+07"}, NumberTextCase{0.0000001F, " .0000001"},
                    NumberTextCase{0.00000001F, " 1E-08"}, NumberTextCase{100.0F, " 100"},
                    NumberTextCase{2.5F, " 2.5"}, NumberTextCase{-32768.0F, "-32768"},
                    // Eighth digit 5 rounds up, not to even.
                    NumberTextCase{12345665.0F, " 1.234567E+07"},
                    NumberTextCase{9999999.5F, " 1E+07"}, NumberTextCase{1e20F, " 1E+20"},
                    NumberTextCase{1e-20F, " 1E-20"}, NumberTextCase{3e38F, " 3E+38"}));

struct NumericCase {
  const char* text;
  double value;
  bool usedWholeText;
};

class NumericValueTest : public testing::TestWithParam<NumericCase> {};

// Reading stops at the first character it can't use: "12abc" gives 12 and "5,6" gives 5, both with
// usedWholeText false. Spaces between digits are skipped, " 1 0" gives 10, and "&17" without a
// letter reads as octal 15.
TEST_P(NumericValueTest, ReadsTheNumber) {
  const NumericReading reading = readNumeric(GetParam().text);
  EXPECT_DOUBLE_EQ(reading.value, GetParam().value) << GetParam().text;
  EXPECT_EQ(reading.usedWholeText, GetParam().usedWholeText) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumericValueTest,
    testing::Values(NumericCase{"  7", 7, true}, NumericCase{"+7", 7, true},
                    NumericCase{"7.6", 7.6, true}, NumericCase{"&H1F", 31, true},
                    NumericCase{"&h1f", 31, true}, NumericCase{"&O17", 15, true},
                    NumericCase{"&17", 15, true}, NumericCase{"abc", 0, false},
                    NumericCase{"", 0, true}, NumericCase{" 1 0", 10, true},
                    NumericCase{"1000000", 1000000, true}, NumericCase{"12abc", 12, false},
                    NumericCase{"5,6", 5, false}, NumericCase{"-2.5", -2.5, true},
                    NumericCase{"1E3", 1000, true}, NumericCase{"1d-2", 0.01, true},
                    NumericCase{"\t-3\r\n", -3, true}, NumericCase{".5", 0.5, true},
                    NumericCase{"3.5", 3.5, true}));

// Results are held to the 16-bit range: 1e9 gives 32767.
TEST(RoundToInteger, RoundsHalvesToEvenAndSaturates) {
  EXPECT_EQ(roundToInteger(2.5), 2);
  EXPECT_EQ(roundToInteger(3.5), 4);
  EXPECT_EQ(roundToInteger(-2.5), -2);
  EXPECT_EQ(roundToInteger(20.5), 20);
  EXPECT_EQ(roundToInteger(21.5), 22);
  EXPECT_EQ(roundToInteger(1e9), 32767);
  EXPECT_EQ(roundToInteger(-1e9), -32768);
}

TEST(NumberText, NamesValuesBeyondSinglePrecision) {
  // Values past single precision print as INF, with the sign slot kept; NaN prints as NAN.
  EXPECT_EQ(numberText(static_cast<float>(numericValue("155D155"))), " INF");
  EXPECT_EQ(numberText(-static_cast<float>(numericValue("1e39"))), "-INF");
  EXPECT_EQ(numberText(std::numeric_limits<float>::quiet_NaN()), " NAN");
}

TEST(FloorReal, RoundsDown) {
  EXPECT_EQ(floorReal(2.9F), 2.0F);
  // Rounds toward minus infinity, not toward zero.
  EXPECT_EQ(floorReal(-0.5F), -1.0F);
}

}  // namespace
}  // namespace duomaze
