// The key script's words are split by hand for speed; they must split exactly as a stream's >>
// did, so that every script reads as it always has, errors included.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <random>
#include <sstream>

#include "record/KeyScript.h"

namespace duomaze {
namespace {

// The parse as it was written with a string stream per line: the model the parse must match.
KeyScript streamParse(std::string_view text) {
  KeyScript script;
  int lineNumber = 0;
  std::size_t start = 0;
  // The loop condition uses <=, so text without a final newline still yields its last line. Text
  // that ends in a newline yields one more empty line, which is counted in the line numbers.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // One trailing carriage return is removed, so CRLF files read like LF files; a second carriage
    // return stays and is skipped later by the stream as a blank.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    // The speed line is matched before any word splitting, so its text is kept whole, blanks
    // included; a later speed line replaces an earlier one.
    if (line.starts_with(kSpeedLinePrefix)) {
      script.speed = std::string(line.substr(kSpeedLinePrefix.size()));
      continue;
    }
    std::istringstream words{std::string(line)};
    std::string passWord;
    std::string keyWord;
    std::string extra;
    // A blank line, or a first word starting with #, is skipped. This also turns a speed line with
    // leading blanks into a comment, and end lines are skipped the same way.
    if (!(words >> passWord) || passWord.starts_with('#')) {
      continue;
    }
    // Any failure clears presses and speed, so a failed script carries only its error; the lambda
    // returns the script so each check can return it at once.
    const auto fail = [&](const std::string& why) {
      script.error = "line " + std::to_string(lineNumber) + ": " + why;
      script.presses.clear();
      script.speed.reset();
      return script;
    };
    int pass = 0;
    // from_chars takes no leading plus and reports values past int range, and the end check
    // rejects trailing letters. So "+1", "1x" and "99999999999" fail here, "01" reads as 1, and
    // "-0" fails the check below.
    const auto [passEnd, passError] =
        std::from_chars(passWord.data(), passWord.data() + passWord.size(), pass);
    if (passError != std::errc{} || passEnd != passWord.data() + passWord.size()) {
      return fail("pass number expected, found \"" + passWord + "\"");
    }
    if (pass < 1) {
      return fail("pass number below 1");
    }
    // Each line must have exactly two words: a missing key or a third word is an error.
    if (!(words >> keyWord)) {
      return fail("key expected after the pass number");
    }
    if (words >> extra) {
      return fail("one key a line, found \"" + extra + "\" too");
    }
    std::optional<std::string> key = keyStringFromName(keyWord);
    if (!key) {
      return fail("unknown key \"" + keyWord + "\"");
    }
    script.presses.push_back({pass, std::move(*key)});
  }
  // stable_sort orders presses by pass but keeps file order among presses of the same pass, as in
  // "3 a, 2 b, 1 c, 2 d".
  std::stable_sort(script.presses.begin(), script.presses.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.pass < b.pass; });
  return script;
}

// Only error, presses and speed are compared; the end line is left out because the model never
// reads it.
void expectSameParse(const std::string& text) {
  const KeyScript expected = streamParse(text);
  const KeyScript parsed = parseKeyScript(text);
  EXPECT_EQ(parsed.error, expected.error) << testing::PrintToString(text);
  EXPECT_EQ(parsed.presses, expected.presses) << testing::PrintToString(text);
  EXPECT_EQ(parsed.speed, expected.speed) << testing::PrintToString(text);
}

TEST(KeyScriptWords, SplitAtEveryBlankAStreamSkipsAndNoOther) {
  using namespace std::string_literals;
  // The cases cover each byte a stream might treat as a blank, bytes above 0x7F and zero bytes
  // inside words, comments, signs and leading zeros, pass numbers at and past the int limit,
  // unsorted passes, and speed lines in several places.
  for (const std::string& text : {"1 a\n"s,
                                  "\t1\ta\t\n"s,
                                  "1\va\f\r\n"s,
                                  "1\ra\n"s,
                                  " 1  up \r\r\n"s,
                                  "1 a\r\r\n2 b\n"s,
                                  "1\x85"
                                  "a\n"s,
                                  "1\xA0"
                                  "a\n"s,
                                  "1 a\xA0\n"s,
                                  "1\0a\n"s,
                                  std::string("1 \0\n", 4),
                                  std::string("1 a \0\n", 6),
                                  "1 a b\n"s,
                                  "1 a\tb c\n"s,
                                  "1\n"s,
                                  "1 \t\r\n"s,
                                  "\r\n\t\n"s,
                                  " # 1 a b c\n"s,
                                  "#1 a\n"s,
                                  "1 #\n"s,
                                  "1 # x\n"s,
                                  "+1 a\n"s,
                                  "01 a\n"s,
                                  "1x a\n"s,
                                  "0 a\n"s,
                                  "-0 a\n"s,
                                  "99999999999 a\n"s,
                                  "2147483647 a\n"s,
                                  "3 a\n2 b\n1 c\n2 d\n"s,
                                  "#@ speed 5\n1 a\n"s,
                                  " #@ speed 5\n"s,
                                  "#@ speed\n"s,
                                  "1 a\n#@ speed 7\r\n"s,
                                  "1 a\n1 zz\n#@ speed 3\n"s,
                                  "1 a"s,
                                  ""s,
                                  "\n"s,
                                  "1 chr:65\n1 ext:72\n1 chr:256\n"s,
                                  "1 f12 \v\n"s}) {
    expectSameParse(text);
  }
}

// Random scripts over an alphabet of the bytes that matter: blanks of every kind, digits,
// signs, comment marks, key names and bytes a stream might take for blanks.
TEST(KeyScriptWords, RandomScriptsReadAsTheStreamReadThem) {
  // Pieces longer than one byte, such as CRLF, the speed prefix and key names, let the random
  // texts form whole lines and speed lines rather than only scattered bytes.
  const std::vector<std::string> pieces = {
      " ",    "\t",  "\v",   "\f",   "\r", "\n", "\r\n", std::string(1, '\0'), "\x85",
      "\xA0", "1",   "7",    "0",    "-",  "+",  "#",    "#@ speed ",          "a",
      "up",   "esc", "chr:", "ext:", "12", "x",  "f1",   "\xEF\xBB\xBF"};
  // A fixed seed makes every run test the same 20000 scripts, so any failure repeats.
  std::mt19937 random(20240613);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 24);
  for (int script = 0; script < 20000; ++script) {
    std::string text;
    for (int count = length(random); count > 0; --count) {
      text += pieces[piece(random)];
    }
    expectSameParse(text);
    // Stopping at the first failing script keeps the output to one case instead of thousands.
    if (HasFailure()) {
      return;
    }
  }
}

}  // namespace
}  // namespace duomaze
