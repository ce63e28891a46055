#pragma once

#include <string_view>

#include "screen/Services.h"

namespace duomaze {

enum class PrintSeparator { Zone, Adjacent, EndLine };

inline constexpr int kPrintZoneWidth = 14;

// Moves the text cursor; the row must lie in the text window or be the last text row, the
// column on the grid, else error 5.
void moveCursor(Services& services, int row, int column);

// Prints a text, or a number as its number text and one blank, then the separator.
void printItem(Services& services, std::string_view text, PrintSeparator separator);
void printItem(Services& services, float number, PrintSeparator separator);

// Outputs one character at the cursor and advances it.
void outputCharacter(Services& services, std::uint8_t character);

// Outputs the characters one after the other, as outputCharacter does; in a graphics mode those
// that share a text row are drawn together.
void outputText(Services& services, std::string_view text);

// Moves the cursor to column 1 of the next row, scrolling the text window at its bottom.
void endLine(Services& services);

// The text grid of each mode.
[[nodiscard]] TextGrid textGridOf(ScreenMode mode);

}  // namespace duomaze
