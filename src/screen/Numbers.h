#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace duomaze {

// The largest whole number not above the value. Kept on purpose as part of the run-time
// surface: the game's own draws round down with std::floor in scaledDraw.
[[nodiscard]] float floorReal(float value);

// The nearest 16-bit integer, a half going to the even neighbour. Values beyond the 16-bit
// range saturate at its ends.
[[nodiscard]] std::int16_t roundToIntegerSlow(double value);
[[nodiscard]] inline std::int16_t roundToInteger(double value) {
  // Coordinates and grid positions are nearly always whole already; those convert directly
  // without the rounding call.
  if (value > -32768.0 && value < 32768.0) {
    const auto whole = static_cast<std::int16_t>(value);
    if (static_cast<double>(whole) == value) {
      return whole;
    }
  }
  return roundToIntegerSlow(value);
}

// The text form of a single-precision number: a blank or "-", then up to 7 significant
// digits in plain or scientific notation (0 gives " 0", 12345678 gives " 1.234568E+07").
[[nodiscard]] std::string numberText(float value);

// How much of a text the numeric reading used.
struct NumericReading {
  double value = 0.0;
  bool usedWholeText = true;  // nothing but ignored characters followed the number
};

// Reads a number the way the run-time library does: blanks, tabs, line feeds and carriage
// returns are ignored anywhere; a sign, digits, a point, an E or D exponent; &H hexadecimal,
// &O or & octal. Reading stops at the first character that does not fit.
[[nodiscard]] NumericReading readNumeric(std::string_view text);

[[nodiscard]] inline double numericValue(std::string_view text) {
  return readNumeric(text).value;
}

}  // namespace duomaze
