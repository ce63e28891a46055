/*
 * Tests the key script reader and the naming of key strings. A script has lines of a pass number
 * and one key name, plus comments, blank lines, an optional version line and a "#@ speed" line.
 * Parsed presses come out ordered by pass, and keyNameOf undoes keyStringFromName for every name
 * tried. Bad lines or versions leave an error message and no presses at all. Speed text is split
 * into lines and joined with a literal backslash-n.
 */
#include <gtest/gtest.h>

#include "record/KeyScript.h"

namespace duomaze {
namespace {

TEST(KeyScript, ReadsNamesCharactersAndCodes) {
  // Pass 3 comes first in the text, yet the result is ordered by pass, keeping file order within a
  // pass: "1 up" stays before "1 a". CR LF line endings and blank lines are accepted.
  const KeyScript script = parseKeyScript(
      "# a comment\n\n3 esc\n1 up\r\n1 a\n2 chr:0\n2 ext:133\n4 f10\n4 space\n5 #\n");
  ASSERT_EQ(script.error, "");
  // up becomes NUL + 'H', ext:133 becomes NUL + 0x85, f10 becomes NUL + 'D', and chr:0 becomes a
  // single NUL. "5 #" is a key, because only a line starting with # is a comment.
  const std::vector<ScriptedKey> expected = {{1, std::string("\0H", 2)},
                                             {1, "a"},
                                             {2, std::string("\0", 1)},
                                             {2, std::string("\0\x85", 2)},
                                             {3, "\x1b"},
                                             {4, std::string("\0D", 2)},
                                             {4, " "},
                                             {5, "#"}};
  EXPECT_EQ(script.presses, expected);
}

TEST(KeyScript, NamesKeysAsTheTraceWritesThem) {
  EXPECT_EQ(keyNameOf(""), "");
  EXPECT_EQ(keyNameOf("\x1b"), "esc");
  EXPECT_EQ(keyNameOf(" "), "space");
  EXPECT_EQ(keyNameOf("q"), "q");
  EXPECT_EQ(keyNameOf(std::string("\0M", 2)), "right");
  EXPECT_EQ(keyNameOf(std::string("\0\x86", 2)), "f12");
  // An extended code with no name falls back to ext:N, and a single byte with no name falls back
  // to chr:N, NUL included.
  EXPECT_EQ(keyNameOf(std::string("\0\x10", 2)), "ext:16");
  EXPECT_EQ(keyNameOf("\x84"), "chr:132");
  EXPECT_EQ(keyNameOf(std::string("\0", 1)), "chr:0");
  for (const char* name : {"esc", "enter", "tab", "backspace", "home", "end", "pgup", "pgdn", "ins",
                           "del", "f1", "f11", "left", "down", "chr:200", "ext:1", "~"}) {
    // Each name must survive the round trip from name to string and back to the same name.
    EXPECT_EQ(keyNameOf(*keyStringFromName(name)), name);
  }
}

TEST(KeyScript, RefusesWhatItCannotUse) {
  // Rejected inputs: pass 0, a negative pass, a pass that is not a number, a missing key, two
  // keys, chr above 255, an empty ext code, upper-case F1 (names are lower case) and a
  // two-character key.
  for (const char* text : {"0 a\n", "-1 a\n", "x a\n", "1\n", "1 a b\n", "1 chr:256\n", "1 ext:\n",
                           "1 F1\n", "1 ab\n"}) {
    const KeyScript script = parseKeyScript(text);
    EXPECT_FALSE(script.error.empty()) << text;
    // One bad line rejects the whole script; no earlier presses are kept.
    EXPECT_TRUE(script.presses.empty()) << text;
  }
}

// Recorded scripts start with the version line; older ones and hand-written ones have none.
TEST(KeyScript, ReadsVersionOneWithOrWithoutItsLineAndRefusesAnotherVersion) {
  const std::vector<ScriptedKey> expected = {{2, "w"}};
  for (const char* text : {"#@ duomaze-keys 1\n2 w\n", "#@ duomaze-keys 1\r\n2 w\n", "2 w\n"}) {
    const KeyScript script = parseKeyScript(text);
    EXPECT_EQ(script.error, "") << text;
    EXPECT_EQ(script.presses, expected) << text;
  }
  // The version must be exactly 1. The check still applies after a speed line, and it rejects an
  // empty version.
  for (const char* text : {"#@ duomaze-keys 2\n2 w\n", "#@ speed 5\n#@ duomaze-keys 1.1\n2 w\n",
                           "#@ duomaze-keys \n2 w\n"}) {
    const KeyScript script = parseKeyScript(text);
    EXPECT_NE(script.error.find("key script version"), std::string::npos) << text;
    EXPECT_NE(script.error.find("only version 1"), std::string::npos) << text;
    EXPECT_EQ(script.error.find('\n'), std::string::npos) << text;
    EXPECT_TRUE(script.presses.empty()) << text;
    // A refused script also drops any speed line it had.
    EXPECT_EQ(script.speed, std::nullopt) << text;
  }
}

TEST(KeyScript, ReadsTheSpeedLineAsTypedAndIgnoresOtherComments) {
  // The value starts after "#@ speed " and one space, so of the two spaces the second one stays.
  // The trailing CR is dropped, and the backslash-n stays as two literal characters. "#@ speedy"
  // is not a speed line.
  const KeyScript script = parseKeyScript("# recorded\n#@ speed  12abc\\n3\r\n#@ speedy 9\n2 up\n");
  ASSERT_EQ(script.error, "");
  EXPECT_EQ(script.speed, std::optional<std::string>(" 12abc\\n3"));
  EXPECT_EQ(script.presses, (std::vector<ScriptedKey>{{2, std::string("\0H", 2)}}));
  EXPECT_EQ(parseKeyScript("1 up\n").speed, std::nullopt);
}

TEST(KeyScript, SpeedLinesSplitAndJoinBackToTheSameText) {
  const std::vector<std::string> lines = {"12abc", "", " 3"};
  // Joining puts a literal backslash-n between lines, so empty lines survive as adjacent
  // separators.
  EXPECT_EQ(joinSpeedLines(lines), "12abc\\n\\n 3");
  EXPECT_EQ(splitSpeedLines(joinSpeedLines(lines)), lines);
  EXPECT_EQ(splitSpeedLines("1\n2"), (std::vector<std::string>{"1", "2"}));
  // Splitting empty text gives one empty line, not none.
  EXPECT_EQ(splitSpeedLines(""), std::vector<std::string>{""});
}

}  // namespace
}  // namespace duomaze
