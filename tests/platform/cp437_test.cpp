/*
 * Checks the code page 437 conversions in both directions: bytes to UTF-8 text, single bytes to
 * code points, and code points back to bytes. The cases cover letters above 0x7F, the control
 * range, the box and picture glyphs, and characters that have no byte.
 */
#include "platform/text/Cp437.h"

#include <gtest/gtest.h>

namespace duomaze {
namespace {

TEST(Cp437Test, GermanLettersBecomeUtf8) {
  EXPECT_EQ(cp437ToUtf8("\x84"), "\xC3\xA4");                          // ä
  EXPECT_EQ(cp437ToUtf8("\x81"), "\xC3\xBC");                          // ü
  EXPECT_EQ(cp437ToUtf8("\x9A\x94\xE1"), "\xC3\x9C\xC3\xB6\xC3\x9F");  // Üöß
  EXPECT_EQ(cp437ToUtf8("Unzul\x84ssiger Funktionsaufruf"), "Unzul\xC3\xA4ssiger Funktionsaufruf");
}

TEST(Cp437Test, ControlCodesPassThroughAndPicturesAboveThem) {
  // The string is built with an explicit length of 6, so the trailing zero byte is part of the
  // input; a plain literal would end at it.
  EXPECT_EQ(cp437ToUtf8(std::string("\r\n\t\x07\x01\0", 6)), std::string("\r\n\t\x07\x01\0", 6));
  EXPECT_EQ(cp437ToUtf8("\x7F"), "\xE2\x8C\x82");                                  // ⌂
  EXPECT_EQ(cp437ToUtf8("\xC9\xCD\xBB"), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");  // ╔═╗
  EXPECT_EQ(cp437ToUnicode(0x01), U'\u263A');
  EXPECT_EQ(cp437ToUnicode(0x00), U'\0');
  EXPECT_EQ(cp437ToUnicode(0x20), U' ');
  EXPECT_EQ(cp437ToUnicode(0xFF), U'\u00A0');
}

// Only 0x80 to 0xFF are round-tripped, because a low byte such as 0x01 maps to a picture that
// unicodeToCp437 refuses, as the next test shows.
TEST(Cp437Test, EveryUpperCharacterComesBackFromItsCodePoint) {
  for (int code = 0x80; code < 0x100; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(byte)), byte) << "code " << code;
  }
}

TEST(Cp437Test, TypedCharactersOutsideTheCodePageHaveNoCode) {
  EXPECT_EQ(unicodeToCp437(U'a'), std::uint8_t{'a'});
  EXPECT_EQ(unicodeToCp437(U'\u00E4'), std::uint8_t{0x84});
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), std::nullopt);  // €
  EXPECT_EQ(unicodeToCp437(U'\u263A'), std::nullopt);  // a picture, not a typed character
}

}  // namespace
}  // namespace duomaze
