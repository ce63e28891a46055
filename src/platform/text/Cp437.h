#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace duomaze {

// The Unicode character that the VGA font shows for a code page 437 byte (0x01 is a smiling
// face, 0x7F a house).
[[nodiscard]] char32_t cp437ToUnicode(std::uint8_t byte);

// Code page 437 text for a UTF-8 terminal; control codes below 0x20 pass through unchanged.
[[nodiscard]] std::string cp437ToUtf8(std::string_view cp437);

// The code page 437 byte of a typed character, if the code page has it.
[[nodiscard]] std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint);

}  // namespace duomaze
