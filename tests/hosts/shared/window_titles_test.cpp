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

}  // namespace
}  // namespace duomaze
