#include <gtest/gtest.h>

#include <set>
#include <string>

#include "net/LobbyHarness.h"
#include "net/RoomCodes.h"

namespace duomaze {
namespace {

using testing_lobby::Game;
using testing_lobby::Harness;
using testing_lobby::roomyLimits;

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
  for (const Case& c : {Case{"", true}, Case{"2", true}, Case{"A", true}, Case{"Z", true},
                        Case{"1", false}, Case{"0", false}, Case{"O", false}, Case{"I", false},
                        Case{"a", false}, Case{"AB", false}, Case{"-", false}}) {
    EXPECT_EQ(isRoomCodePrefix(c.prefix), c.valid) << '"' << c.prefix << '"';
  }
}

TEST(LobbyCodePrefix, EveryRoomOfThisServerCarriesItsLetterAndStillPlays) {
  Harness h(roomyLimits(), "Q");
  std::set<std::string> codes;
  for (int room = 0; room < 6; ++room) {
    const Game game(h);
    EXPECT_EQ(game.code.front(), 'Q') << game.code;
    EXPECT_EQ(game.code.size(), 8U);
    EXPECT_FALSE(game.tokenTwo.empty()) << "the second player was seated in " << game.code;
    codes.insert(game.code);
  }
  EXPECT_EQ(codes.size(), 6U);
}

}  // namespace
}  // namespace duomaze
