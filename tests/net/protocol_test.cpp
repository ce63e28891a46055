// The protocol's parser is the server's first line of defence: every message a client sends
// passes through it, and what it lets through the lobby trusts. These tables hold, for each
// verb, messages it must take apart and messages it must refuse.
#include "net/Protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace duomaze {
namespace {

// Sixty-four lowercase hex characters, the form a hash field must take. FieldForms refuses 63 of
// them, uppercase ones and a trailing 'g'.
const std::string kSha(64, 'a');
// Thirty-two lowercase hex characters, the token form. One character shorter or uppercase is
// refused in rejoin, and it cannot stand where a 64-character hash is wanted.
const std::string kToken = "0123456789abcdef0123456789abcdef";

// The sender chooses which direction's verbs apply. The expected Message is the verb followed by
// its fields in order.
struct GoodCase {
  Sender sender;
  std::string text;
  Message expected;
};

class ProtocolGood : public testing::TestWithParam<GoodCase> {};

// Formatting back must reproduce the exact text. Because the lexical rules refuse every other
// spacing, each accepted message has a single spelling.
TEST_P(ProtocolGood, ParsesIntoItsFieldsAndFormatsBackToTheSameText) {
  const GoodCase& c = GetParam();
  std::string why;
  // On failure the reason is written through the pointer and printed with the text.
  const std::optional<Message> message = parseMessage(c.text, c.sender, &why);
  ASSERT_TRUE(message.has_value()) << c.text << ": " << why;
  EXPECT_EQ(*message, c.expected);
  EXPECT_EQ(formatMessage(*message), c.text);
}

// The line field is kept as its escaped wire word: "1.5\x20x\\" is not decoded by parseMessage.
// Pass takes a count plus up to twelve keys (13 fields at most), and the optional mode word of
// create and room may be left out.
INSTANTIATE_TEST_SUITE_P(
    EveryVerb, ProtocolGood,
    testing::Values(
        GoodCase{Sender::Client, "hello 1 " + kSha, {"hello", {"1", kSha}}},
        // Another version still parses: the lobby refuses it with words a person reads.
        GoodCase{Sender::Client, "hello 27 " + kSha, {"hello", {"27", kSha}}},
        GoodCase{Sender::Client, "create", {"create", {}}},
        GoodCase{Sender::Client, "create one-keyboard", {"create", {"one-keyboard"}}},
        GoodCase{Sender::Client, "join 23456789", {"join", {"23456789"}}},
        GoodCase{Sender::Client, "join ZYXWVUTS", {"join", {"ZYXWVUTS"}}},
        GoodCase{Sender::Client, "watch ABCDEFGH", {"watch", {"ABCDEFGH"}}},
        GoodCase{Sender::Client,
                 "rejoin ABCDEFGH " + kToken + " 1",
                 {"rejoin", {"ABCDEFGH", kToken, "1"}}},
        GoodCase{Sender::Client,
                 "rejoin ABCDEFGH " + kToken + " 2147483647",
                 {"rejoin", {"ABCDEFGH", kToken, "2147483647"}}},
        GoodCase{Sender::Client, "line", {"line", {}}},
        GoodCase{Sender::Client, "line 1.5\\x20x\\\\", {"line", {"1.5\\x20x\\\\"}}},
        GoodCase{Sender::Client, "ready 0", {"ready", {"0"}}},
        GoodCase{Sender::Client, "ready 9223372036854775807", {"ready", {"9223372036854775807"}}},
        GoodCase{Sender::Client, "key a", {"key", {"a"}}},
        GoodCase{Sender::Client, "key esc", {"key", {"esc"}}},
        GoodCase{Sender::Client, "key up", {"key", {"up"}}},
        GoodCase{Sender::Client, "key chr:0", {"key", {"chr:0"}}},
        GoodCase{Sender::Client, "key ext:200", {"key", {"ext:200"}}},
        GoodCase{Sender::Client, "hash 1 1 0badf00d", {"hash", {"1", "1", "0badf00d"}}},
        GoodCase{Sender::Client, "hash 77 0 ffffffff", {"hash", {"77", "0", "ffffffff"}}},
        GoodCase{Sender::Client, "end 0 0 won " + kSha, {"end", {"0", "0", "won", kSha}}},
        GoodCase{Sender::Client, "end 812 3 lost " + kSha, {"end", {"812", "3", "lost", kSha}}},
        GoodCase{Sender::Client, "end 5 1 error-62 " + kSha, {"end", {"5", "1", "error-62", kSha}}},
        GoodCase{Sender::Client, "ping", {"ping", {}}},
        GoodCase{Sender::Client, "leave", {"leave", {}}},
        GoodCase{Sender::Server, "room ABCDEFGH 1 " + kToken, {"room", {"ABCDEFGH", "1", kToken}}},
        GoodCase{Sender::Server,
                 "room ABCDEFGH 2 " + kToken + " one-keyboard",
                 {"room", {"ABCDEFGH", "2", kToken, "one-keyboard"}}},
        GoodCase{Sender::Server, "room ABCDEFGH 2 " + kToken, {"room", {"ABCDEFGH", "2", kToken}}},
        GoodCase{Sender::Server, "joined", {"joined", {}}},
        GoodCase{Sender::Server, "watching ABCDEFGH", {"watching", {"ABCDEFGH"}}},
        GoodCase{Sender::Server, "line", {"line", {}}},
        GoodCase{Sender::Server, "line \\xe1", {"line", {"\\xe1"}}},
        GoodCase{Sender::Server, "start 10000 1", {"start", {"10000", "1"}}},
        GoodCase{Sender::Server, "pass 1", {"pass", {"1"}}},
        GoodCase{Sender::Server, "pass 9 up w esc", {"pass", {"9", "up", "w", "esc"}}},
        GoodCase{Sender::Server,
                 "pass 3 a b c d e f g h 1 2 3 4",
                 {"pass", {"3", "a", "b", "c", "d", "e", "f", "g", "h", "1", "2", "3", "4"}}},
        // TEXT is the rest of the message, one field.
        GoodCase{Sender::Server,
                 "pause waiting for player 2: no answer for 3 s",
                 {"pause", {"waiting for player 2: no answer for 3 s"}}},
        GoodCase{Sender::Server, "resume 3000", {"resume", {"3000"}}},
        GoodCase{
            Sender::Server, "over " + std::string(123, 'x'), {"over", {std::string(123, 'x')}}},
        GoodCase{Sender::Server, "over game over", {"over", {"game over"}}},
        GoodCase{Sender::Server, "refused no room ABCD-EFGH", {"refused", {"no room ABCD-EFGH"}}}));

// A refusal needs no expected value, only the direction and the text.
struct BadCase {
  Sender sender;
  std::string text;
};

class ProtocolBad : public testing::TestWithParam<BadCase> {};

// Every refusal must come with a non-empty reason, not just an empty result.
TEST_P(ProtocolBad, IsRefusedWithAReason) {
  const BadCase& c = GetParam();
  std::string why;
  // PrintToString makes a NUL, tab, newline or high byte in the text visible in the failure
  // output.
  EXPECT_FALSE(parseMessage(c.text, c.sender, &why).has_value()) << testing::PrintToString(c.text);
  EXPECT_FALSE(why.empty()) << testing::PrintToString(c.text);
}

// The total length limit falls between 128 and 129 bytes: "over " plus 123 x is 128 bytes and
// parses, while "pause " plus 123 x and "line " plus 124 x are 129 and are refused. Building
// "pi\0ng" with an explicit length keeps the NUL, which a plain literal would cut off.
INSTANTIATE_TEST_SUITE_P(
    Lexical, ProtocolBad,
    testing::Values(BadCase{Sender::Client, ""}, BadCase{Sender::Client, " ping"},
                    BadCase{Sender::Client, "ping "}, BadCase{Sender::Client, "key  a"},
                    BadCase{Sender::Client, "key\ta"}, BadCase{Sender::Client, "ping\n"},
                    BadCase{Sender::Client, std::string("pi\0ng", 5)},
                    BadCase{Sender::Client, "key \x7f"}, BadCase{Sender::Client, "line \xc3\xa9"},
                    BadCase{Sender::Server, "pause " + std::string(123, 'x')},
                    BadCase{Sender::Client, "line " + std::string(124, 'x')}));

// Verbs are case-sensitive, and unknown verbs are refused. Field counts are exact or within the
// optional range: create takes 0 or 1 field, room 3 or 4, pass 1 to 13, and line at most one word.
INSTANTIATE_TEST_SUITE_P(
    VerbsAndCounts, ProtocolBad,
    testing::Values(
        BadCase{Sender::Client, "PING"}, BadCase{Sender::Client, "shout hi"},
        // Each direction has its own verbs.
        BadCase{Sender::Client, "joined"}, BadCase{Sender::Client, "pass 1"},
        BadCase{Sender::Server, "ping"}, BadCase{Sender::Server, "key a"},
        BadCase{Sender::Client, "hello 1"}, BadCase{Sender::Client, "hello 1 " + kSha + " x"},
        BadCase{Sender::Client, "create one-keyboard x"}, BadCase{Sender::Client, "join"},
        BadCase{Sender::Client, "join ABCDEFGH ABCDEFGH"}, BadCase{Sender::Client, "watch"},
        BadCase{Sender::Client, "watch abcd-efgh"}, BadCase{Sender::Client, "watching ABCDEFGH"},
        BadCase{Sender::Server, "watch ABCDEFGH"}, BadCase{Sender::Server, "watching"},
        BadCase{Sender::Server, "watching ABCDEFGH 1"},
        BadCase{Sender::Client, "rejoin ABCDEFGH " + kToken}, BadCase{Sender::Client, "line a b"},
        BadCase{Sender::Client, "ready"}, BadCase{Sender::Client, "key"},
        BadCase{Sender::Client, "key a b"}, BadCase{Sender::Client, "hash 1 1"},
        BadCase{Sender::Client, "end 1 1 won"}, BadCase{Sender::Client, "ping 1"},
        BadCase{Sender::Client, "leave now"}, BadCase{Sender::Server, "leave"},
        BadCase{Sender::Server, "room ABCDEFGH 1 " + kToken + " one-keyboard x"},
        BadCase{Sender::Server, "joined now"}, BadCase{Sender::Server, "room ABCDEFGH 1"},
        BadCase{Sender::Server, "start 10000"}, BadCase{Sender::Server, "pass"},
        BadCase{Sender::Server, "pass 3 a b c d e f g h 1 2 3 4 5"},
        BadCase{Sender::Server, "pause"}, BadCase{Sender::Server, "over"},
        BadCase{Sender::Server, "refused"}, BadCase{Sender::Server, "resume"}));

INSTANTIATE_TEST_SUITE_P(
    FieldForms, ProtocolBad,
    testing::Values(
        BadCase{Sender::Client, "hello 01 " + kSha}, BadCase{Sender::Client, "hello -1 " + kSha},
        BadCase{Sender::Client, "hello +1 " + kSha},
        BadCase{Sender::Client, "hello 1 " + std::string(63, 'a')},
        BadCase{Sender::Client, "hello 1 " + std::string(64, 'A')},
        BadCase{Sender::Client, "hello 1 " + std::string(63, 'a') + "g"},
        BadCase{Sender::Client, "create two-keyboards"}, BadCase{Sender::Client, "join abcdefgh"},
        BadCase{Sender::Client, "join ABCD-EFGH"}, BadCase{Sender::Client, "join ABCDEFG"},
        BadCase{Sender::Client, "join ABCDEFGHJ"}, BadCase{Sender::Client, "join 0BCDEFGH"},
        BadCase{Sender::Client, "join 1BCDEFGH"}, BadCase{Sender::Client, "join IBCDEFGH"},
        BadCase{Sender::Client, "join OBCDEFGH"},
        BadCase{Sender::Client, "rejoin ABCDEFGH " + kToken + " 0"},
        BadCase{Sender::Client, "rejoin ABCDEFGH " + kToken + " 2147483648"},
        BadCase{Sender::Client, "rejoin ABCDEFGH " + kToken.substr(1) + " 1"},
        BadCase{Sender::Client, "rejoin ABCDEFGH 0123456789ABCDEF0123456789ABCDEF 1"},
        BadCase{Sender::Client, "line \\"}, BadCase{Sender::Client, "line a\\b"},
        BadCase{Sender::Client, "line \\x2"}, BadCase{Sender::Client, "line \\x2g"},
        BadCase{Sender::Client, "line \\x0A"},
        // One spelling a byte: a printable one is never escaped.
        BadCase{Sender::Client, "line \\x41"}, BadCase{Sender::Client, "line \\x5c"},
        BadCase{Sender::Client, "ready 9223372036854775808"},
        BadCase{Sender::Client, "ready 18446744073709551616"}, BadCase{Sender::Client, "ready 00"},
        BadCase{Sender::Client, "ready 1e3"}, BadCase{Sender::Client, "key escape"},
        BadCase{Sender::Client, "key chr:256"}, BadCase{Sender::Client, "key chr:97"},
        BadCase{Sender::Client, "key chr:027"}, BadCase{Sender::Client, "key ext:72"},
        BadCase{Sender::Client, "key ab"}, BadCase{Sender::Client, "hash 0 1 0badf00d"},
        BadCase{Sender::Client, "hash 1 1 0BADF00D"}, BadCase{Sender::Client, "hash 1 1 badf00d"},
        BadCase{Sender::Client, "hash 1 -1 0badf00d"},
        BadCase{Sender::Client, "hash 1 2147483648 0badf00d"},
        BadCase{Sender::Client, "end 1 1 draw " + kSha},
        BadCase{Sender::Client, "end 1 1 error " + kSha},
        BadCase{Sender::Client, "end 1 1 error-x " + kSha},
        BadCase{Sender::Client, "end 1 1 error-07 " + kSha},
        BadCase{Sender::Client, "end 1 1 won " + kToken},
        BadCase{Sender::Server, "room ABCDEFGH 3 " + kToken},
        BadCase{Sender::Server, "room ABCDEFGH 0 " + kToken},
        BadCase{Sender::Server, "room ABCDEFGH 1 " + kToken + " one"},
        BadCase{Sender::Server, "start 10000 0"}, BadCase{Sender::Server, "pass 0"},
        BadCase{Sender::Server, "pass 1 escape"}, BadCase{Sender::Server, "pass x a"},
        BadCase{Sender::Server, "resume -3000"}));

// parseCount returns the value only when the text is a decimal with no sign, space or leading zero
// and is no greater than the bound.
TEST(ParseCount, TakesDecimalsWithinTheirBoundOnly) {
  EXPECT_EQ(parseCount("0", 5), 0U);
  EXPECT_EQ(parseCount("5", 5), 5U);
  // The largest 64-bit value itself parses when the bound allows it.
  EXPECT_EQ(parseCount("18446744073709551615", UINT64_MAX), UINT64_MAX);
  for (const std::string_view bad :
       {"", "6", "05", "-0", "+5", " 5", "5 ", "0x5", "18446744073709551616"}) {
    // Texts longer than 3 characters get the 64-bit maximum as their bound. So only
    // "18446744073709551616", one past that maximum, tests overflow, and it must be refused rather
    // than wrap. The short ones test form against bound 5: "6" exceeds it, and "0x5" (size 3)
    // fails on its form.
    EXPECT_FALSE(parseCount(bad, bad.size() > 3 ? UINT64_MAX : 5).has_value()) << bad;
  }
}

// normalizeRoomCode trims surrounding whitespace, uppercases, and allows one hyphen only after the
// fourth character. It refuses a doubled or misplaced hyphen, a wrong length, an inner space,
// characters outside the alphabet such as I, O and 0, and empty input.
TEST(RoomCodes, ATypedCodeBecomesTheEightCapitalsTheProtocolSends) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"ABCDEFGH", "ABCDEFGH"},    {"abcd-efgh", "ABCDEFGH"},    {"  AbCd-EfGh\n", "ABCDEFGH"},
      {"abcdefgh", "ABCDEFGH"},    {"ABCD--EFGH", std::nullopt}, {"ABC-DEFGH", std::nullopt},
      {"ABCDEFG", std::nullopt},   {"ABCDEFGHJ", std::nullopt},  {"ABCD EFGH", std::nullopt},
      {"ABCD-EFGI", std::nullopt}, {"oooo-0000", std::nullopt},  {"", std::nullopt},
  };
  for (const auto& [typed, expected] : cases) {
    EXPECT_EQ(normalizeRoomCode(typed), expected) << typed;
  }
  // For display, a hyphen goes after the fourth character, and normalizing the displayed form
  // gives back the 8 capitals.
  EXPECT_EQ(displayRoomCode("ABCDEFGH"), "ABCD-EFGH");
  EXPECT_EQ(normalizeRoomCode(displayRoomCode("Z2345678")), "Z2345678");
}

// escapeLine leaves printable bytes as they are, doubles a backslash, and writes a space, DEL,
// high bytes and control bytes as a backslash, x and two lowercase hex digits. unescapeLine undoes
// this exactly.
TEST(LineEscapes, EveryByteSurvivesTheRoundTripAsOneWord) {
  std::string everyByte;
  // All 256 byte values, NUL included, which std::string holds like any other byte.
  for (int byte = 0; byte < 256; ++byte) {
    everyByte += static_cast<char>(byte);
  }
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},       {"1.5", "1.5"},       {"a b", "a\\x20b"},
      {"\\", "\\\\"}, {"\\x41", "\\\\x41"}, {"\x7f\xe1\r", R"(\x7f\xe1\x0d)"},
  };
  for (const auto& [line, word] : cases) {
    EXPECT_EQ(escapeLine(line), word);
    EXPECT_EQ(unescapeLine(word), line);
  }
  const std::string word = escapeLine(everyByte);
  // With no space in it, the escaped word always fits the single field of a line message.
  EXPECT_EQ(word.find(' '), std::string::npos);
  EXPECT_EQ(unescapeLine(word), everyByte);
}

}  // namespace
}  // namespace duomaze
