#include "textmode/Cp437.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace duomaze {
namespace {

TEST(Cp437Test, GermanLettersBecomeUtf8) {
  EXPECT_EQ(cp437ToUtf8("\x84"), "\xC3\xA4");                          // ä
  EXPECT_EQ(cp437ToUtf8("\x81"), "\xC3\xBC");                          // ü
  EXPECT_EQ(cp437ToUtf8("\x9A\x94\xE1"), "\xC3\x9C\xC3\xB6\xC3\x9F");  // Üöß
  EXPECT_EQ(cp437ToUtf8("Unzul\x84ssiger Funktionsaufruf"), "Unzul\xC3\xA4ssiger Funktionsaufruf");
}

TEST(Cp437Test, ControlCodesPassThroughAndPicturesAboveThem) {
  EXPECT_EQ(cp437ToUtf8(std::string("\r\n\t\x07\x01\0", 6)), std::string("\r\n\t\x07\x01\0", 6));
  EXPECT_EQ(cp437ToUtf8("\x7F"), "\xE2\x8C\x82");                                  // ⌂
  EXPECT_EQ(cp437ToUtf8("\xC9\xCD\xBB"), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");  // ╔═╗
  EXPECT_EQ(cp437ToUnicode(0x01), U'\u263A');
  EXPECT_EQ(cp437ToUnicode(0x00), U'\0');
  EXPECT_EQ(cp437ToUnicode(0x20), U' ');
  EXPECT_EQ(cp437ToUnicode(0xFF), U'\u00A0');
}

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

TEST(TypedLineTest, ConvertsToCodePage437) {
  EXPECT_EQ(utf8ToCp437("1000000", '?'), "1000000");
  EXPECT_EQ(utf8ToCp437("gr\xc3\xbc\xc3\x9f", '?'), "gr\x81\xe1");
  EXPECT_EQ(utf8ToCp437("5\xe2\x82\xac", '?'), "5?");
  EXPECT_EQ(utf8ToCp437("\t1", '?'), "\t1");
  EXPECT_EQ(utf8ToCp437("\xe2\x82", '?'), "?");
}

// The one UTF-8 decoder: the font generator's reader and the typed keys rely on where it
// stops and on what it refuses.
TEST(Utf8Test, DecodesAndRefusesMalformedSequences) {
  struct Case {
    std::string_view bytes;
    std::optional<char32_t> codePoint;
    std::size_t end;
  };
  const Case cases[] = {
      {"A", U'A', 1},
      {"\xc3\xa4x", U'\u00e4', 2},
      {"\xe2\x82\xac", U'\u20ac', 3},
      {"\xf0\x9f\x98\x80", U'\U0001F600', 4},
      {"\xef\xbf\xbd", U'\uFFFD', 3},         // the replacement character itself is no error
      {"\x80", std::nullopt, 1},              // a stray continuation byte
      {"\xc0\x80", std::nullopt, 1},          // overlong
      {"\xf5\x80\x80\x80", std::nullopt, 1},  // beyond the last plane
      {"\xe2\x82", std::nullopt, 2},          // cut off at the end
      {"\xe2\x82\xff", std::nullopt, 2},      // cut off by a byte that continues nothing
  };
  for (const Case& c : cases) {
    std::size_t at = 0;
    EXPECT_EQ(decodeUtf8(c.bytes, at), c.codePoint) << testing::PrintToString(c.bytes);
    EXPECT_EQ(at, c.end) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace duomaze
