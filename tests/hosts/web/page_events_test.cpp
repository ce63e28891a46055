/*
 * Checks that parsePageEvent reads one line of page text into a PageEvent. "k" and four numbers
 * give a KeyDown carrying usage, NumLock, Alt and repeat in that order. "t " and anything after it
 * gives TypedText holding the rest unchanged. Every other shape gives an empty optional.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "hosts/web/PageEvents.h"

namespace duomaze {
namespace {

struct KeyEventCase {
  const char* text;
  KeyDown key;
};

class PageKeyEventTest : public testing::TestWithParam<KeyEventCase> {};

// The case text lists the fields in the same order as the KeyDown it should yield: usage, NumLock,
// Alt, repeat.
TEST_P(PageKeyEventTest, ReadsTheUsageAndTheFlags) {
  const std::optional<PageEvent> event = parsePageEvent(GetParam().text);
  ASSERT_TRUE(event.has_value());
  const auto* key = std::get_if<KeyDown>(&*event);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->usage, GetParam().key.usage);
  EXPECT_EQ(key->numLock, GetParam().key.numLock);
  EXPECT_EQ(key->alt, GetParam().key.alt);
  EXPECT_EQ(key->repeat, GetParam().key.repeat);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PageKeyEventTest,
    testing::Values(KeyEventCase{"k 82 0 0 0", {usb::kUp, false, false, false}},
                    KeyEventCase{"k 92 1 0 0", {92, true, false, false}},
                    KeyEventCase{"k 40 0 1 1", {usb::kEnter, false, true, true}},
                    // Keys the page has no usage for arrive as 0 and give no key press.
                    KeyEventCase{"k 0 1 1 1", {0, true, true, true}}));

TEST(PageEventTest, TextIsTakenWholeAfterItsMarker) {
  // The last text looks like a key event, yet it stays text: the leading marker alone decides. The
  // two-byte UTF-8 sequence also comes through byte for byte.
  for (const std::string text : {"w", " ", "\xc3\xa4", "k 1 2 3"}) {
    const std::optional<PageEvent> event = parsePageEvent("t " + text);
    ASSERT_TRUE(event.has_value()) << text;
    ASSERT_TRUE(std::holds_alternative<TypedText>(*event)) << text;
    EXPECT_EQ(std::get<TypedText>(*event).utf8, text);
  }
}

// Refused: an empty line, a bare marker, too few or too many fields, a non-number, a comma between
// fields, an unknown marker, and a usage beyond an int's range.
TEST(PageEventTest, MalformedEventsAreRefused) {
  for (const char* text : {"", "t", "k", "k 80", "k 80 0 0", "k 80 0 0 0 1", "k x 0 0 0",
                           "k 80,0 0 0", "x 80 0 0 0", "k 99999999999 0 0 0"}) {
    EXPECT_FALSE(parsePageEvent(text).has_value()) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace duomaze
