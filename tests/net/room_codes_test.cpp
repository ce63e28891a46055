/*
 * Tests room codes: roomCodeFrom turns 16 random bytes into an 8-character code, optionally
 * starting with a prefix that isRoomCodePrefix accepts. A lobby harness given a prefix must stamp
 * it on every room it creates. Its test drives connections through hello, create and join, reads
 * each code from the create answer and checks that the joiner is seated with that code as player
 * 2.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "net/LobbyHarness.h"
#include "net/RoomCodes.h"

namespace duomaze {
namespace {

using testing_lobby::Game;
using testing_lobby::Harness;
using testing_lobby::kLevels;
using testing_lobby::roomyLimits;

// Steps by 37 modulo 256 from the first byte, so first 5 gives 5, 42, 79, 116 and so on, a fixed
// spread of bytes that makes the codes repeatable.
std::array<std::uint8_t, 16> bytesFrom(std::uint8_t first) {
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes.at(i) = static_cast<std::uint8_t>(first + 37 * i);
  }
  return bytes;
}

TEST(RoomCodes, APrefixLeadsTheCodeAndTheRestStaysTheRandomLetters) {
  const std::array<std::uint8_t, 16> bytes = bytesFrom(5);
  const std::string alone = roomCodeFrom(bytes);
  ASSERT_EQ(alone.size(), 8U);
  // Each prefix takes only the first place, so the code stays 8 characters long.
  for (const std::string_view prefix : {"2", "K", "Z"}) {
    const std::string code = roomCodeFrom(bytes, prefix);
    EXPECT_EQ(code.size(), 8U) << prefix;
    EXPECT_EQ(code.substr(0, 1), prefix);
    // The letters after the prefix still come from the random bytes at their own places.
    EXPECT_EQ(code.substr(1), alone.substr(1)) << prefix;
  }
}

TEST(RoomCodes, APrefixIsNothingOrOneLetterOfTheCodes) {
  struct Case {
    std::string_view prefix;
    bool valid;
  };
  // A prefix is either empty or one character of the room-code alphabet. Zero, one, O, I,
  // lowercase letters, two characters and a hyphen are all refused.
  for (const Case& c : {Case{"", true}, Case{"2", true}, Case{"A", true}, Case{"Z", true},
                        Case{"1", false}, Case{"0", false}, Case{"O", false}, Case{"I", false},
                        Case{"a", false}, Case{"AB", false}, Case{"-", false}}) {
    EXPECT_EQ(isRoomCodePrefix(c.prefix), c.valid) << '"' << c.prefix << '"';
  }
}

TEST(LobbyCodePrefix, EveryRoomOfThisServerCarriesItsLetterAndIsJoinedByIt) {
  // The harness is built with prefix "Q", so every code this lobby hands out must start with Q.
  Harness h(roomyLimits(), "Q");
  std::set<std::string> codes;
  for (int room = 0; room < 6; ++room) {
    // The harness's bytes repeat their low bits every 32: a new start for each room's code.
    h.nextByte = static_cast<std::uint8_t>(room * 41);
    const ConnectionId creator = h.open("127.0.0." + std::to_string(10 + room));
    h.say(creator, "hello 1 " + kLevels);
    h.say(creator, "create");
    const std::vector<std::string> answer = h.take(creator);
    ASSERT_EQ(answer.size(), 1U) << room;
    // Field 1 of the creator's single answer is the room code.
    const std::string code = Game::field(answer.at(0), 1);
    EXPECT_EQ(code.size(), 8U) << code;
    EXPECT_EQ(code.front(), 'Q') << code;
    codes.insert(code);
    const ConnectionId joiner = h.open("127.0.0." + std::to_string(30 + room));
    h.say(joiner, "hello 1 " + kLevels);
    h.say(joiner, "join " + code);
    const std::vector<std::string> seated = h.take(joiner);
    ASSERT_FALSE(seated.empty()) << code;
    // The first 16 characters are "room " (5) plus the 8-character code plus " 2 " (3): the joiner
    // is seated under the same code as player 2.
    EXPECT_EQ(seated.at(0).substr(0, 16), "room " + code + " 2 ") << seated.at(0);
  }
  // Six different codes show that the prefix and the reseeded bytes never made two rooms share a
  // code.
  EXPECT_EQ(codes.size(), 6U);
}

}  // namespace
}  // namespace duomaze
