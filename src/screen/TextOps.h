#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace duomaze {

// Texts are byte strings in code page 437 of at most this many bytes.
inline constexpr std::size_t kMaxTextLength = 32767;

// The run-time library's text operations. The game itself uses leftPart, rightPart, findText
// and upperCase; the others are kept on purpose as the rest of the run-time surface, tested
// like the ones in use.

// The first text then the second; a result over the text limit is error 5.
[[nodiscard]] std::string joinTexts(std::string_view first, std::string_view second);
// The first n bytes (all of the text when n exceeds its length); negative n is error 5.
[[nodiscard]] std::string leftPart(std::string_view text, int n);
// The last n bytes; negative n is error 5.
[[nodiscard]] std::string rightPart(std::string_view text, int n);
// n bytes from byte start (counted from 1), fewer when the text ends first; start below 1 or
// negative n is error 5.
[[nodiscard]] std::string middlePart(std::string_view text, int start, int n);
// Position (from 1) of the first occurrence of pattern, 0 if none or if text is empty.
[[nodiscard]] int findText(std::string_view text, std::string_view pattern);
// Letters a to z become A to Z; every other byte stays.
[[nodiscard]] std::string upperCase(std::string_view text);
// Code of the first byte; an empty text is error 5.
[[nodiscard]] int charCode(std::string_view text);
// The one-byte text of a code 0 to 255; anything else is error 5.
[[nodiscard]] std::string charOf(int code);
// A fixed-length text of n bytes: the first n bytes, blank-filled.
[[nodiscard]] std::string fixedLength(std::string_view text, std::size_t n);

}  // namespace duomaze
