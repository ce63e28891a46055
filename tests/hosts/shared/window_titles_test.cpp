/*
 * Checks how window titles are built. A level file named lvl plus one to a few digits plus .dat,
 * in any letter case and inside any folder, shows its number. Any other file shows its name
 * without the folder. noticeTitle adds a count of the lines left out. sessionTitle puts the room
 * right after the program's name, moves whatever followed it to the end, and with an empty room
 * leaves the title as it was.
 */
#include <gtest/gtest.h>

#include "hosts/shared/WindowTitles.h"

namespace duomaze {
namespace {

TEST(WindowTitles, NumberedLevelsShowTheirNumberOtherFilesTheirName) {
  struct Case {
    const char* file;
    const char* title;
  };
  for (const Case& c :
       {Case{"lvl01.dat", "duomaze - level 1"}, Case{"LVL12.DAT", "duomaze - level 12"},
        Case{"levels/lvl3.dat", "duomaze - level 3"}, Case{"lvl.dat", "duomaze - lvl.dat"},
        Case{"lvl1a.dat", "duomaze - lvl1a.dat"},
        Case{"lvl123456789.dat", "duomaze - lvl123456789.dat"},
        Case{"/home/p/maze.txt", "duomaze - maze.txt"}}) {
    EXPECT_EQ(levelTitle(c.file), c.title) << c.file;
  }
}

TEST(WindowTitles, NoticeCountsTheLinesItLeavesOut) {
  EXPECT_EQ(noticeTitle("keys.conf:3: no key named Q1", 0),
            "duomaze - keys.conf:3: no key named Q1");
  EXPECT_EQ(noticeTitle("keys.conf:3: x", 2),
            "duomaze - keys.conf:3: x (and 2 more on standard error)");
}

TEST(WindowTitles, TheSessionFollowsTheProgramsNameInEveryTitle) {
  const std::string room = "room ABCD-EFGH - player 2";
  EXPECT_EQ(sessionTitle("duomaze", room), "duomaze - room ABCD-EFGH - player 2");
  EXPECT_EQ(sessionTitle(levelTitle("lvl02.dat"), room),
            "duomaze - room ABCD-EFGH - player 2 - level 2");
  EXPECT_EQ(sessionTitle("duomaze - paused", room), "duomaze - room ABCD-EFGH - player 2 - paused");
  EXPECT_EQ(sessionTitle("something else", room),
            "duomaze - room ABCD-EFGH - player 2 - something else");
  EXPECT_EQ(sessionTitle("duomaze - level 3", ""), "duomaze - level 3");
}

}  // namespace
}  // namespace duomaze
