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

// Decodes the UTF-8 sequence at `at` and moves past it. A malformed sequence (a stray
// continuation byte, an overlong or cut-off sequence, a lead byte above F4) gives nullopt
// after moving past the bytes read so far.
[[nodiscard]] std::optional<char32_t> decodeUtf8(std::string_view utf8, std::size_t& at);

// A typed line in code page 437; characters the code page lacks become `unmappable`, and so
// do malformed UTF-8 bytes. Control codes below 0x20 pass through unchanged.
[[nodiscard]] std::string utf8ToCp437(std::string_view utf8, char unmappable);

}  // namespace duomaze
