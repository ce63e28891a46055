// Rooms whose key logs go to a full disk (/dev/full, which fails every write with ENOSPC): each
// room's failure is told once, and every game plays on to its end.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeyLogFiles.h"
#include "net/LobbyHarness.h"

namespace duomaze {
namespace {

using namespace testing_lobby;

TEST(FullDisk, EachRoomTellsItOnceAndItsGameGoesOnToTheEnd) {
  Harness h;
  std::vector<std::string> problems;
  h.openKeyLog = [&problems](std::string_view code) {
    const int descriptor = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    EXPECT_GE(descriptor, 0) << "no /dev/full here";
    return keyLogOnDescriptor(descriptor, std::string(code) + ".keys",
                              [&problems](const std::string& line) { problems.push_back(line); });
  };
  Game first(h);
  Game second(h);
  for (int pass = 0; pass < 30; ++pass) {
    h.say(first.one, "key up");
    h.say(second.two, "key w");
    first.play(1);
    second.play(1);
  }
  for (Game* game : {&first, &second}) {
    EXPECT_EQ(withPrefix(h.take(game->one), "pause"), std::vector<std::string>{});
    h.say(game->one, "end 30 1 won " + std::string(64, 'c'));
    h.say(game->two, "end 30 1 won " + std::string(64, 'c'));
    EXPECT_EQ(withPrefix(h.take(game->one), "over"), std::vector<std::string>{"over game over"});
    EXPECT_EQ(withPrefix(h.take(game->two), "over"), std::vector<std::string>{"over game over"});
  }
  ASSERT_EQ(problems.size(), 2U);
  EXPECT_NE(problems[0].find(first.code + ".keys"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find(second.code + ".keys"), std::string::npos) << problems[1];
  for (const std::string& problem : problems) {
    EXPECT_NE(problem.find("No space left on device"), std::string::npos) << problem;
  }
}

}  // namespace
}  // namespace duomaze
