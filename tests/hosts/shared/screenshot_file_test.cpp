#include <gtest/gtest.h>

#include "hosts/shared/ScreenshotFile.h"
#include "support/Replay.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

using testing_support::TempFolder;

TEST(ScreenshotFile, ThePicturesFolderComesFirstThenPicturesInHomeThenTheCurrentFolder) {
  TempFolder home;
  EXPECT_EQ(screenshotFolder("/shots", home.path().c_str()), "/shots");
  EXPECT_EQ(screenshotFolder(nullptr, home.path().c_str()), ".");  // no ~/Pictures yet
  EXPECT_EQ(screenshotFolder("", nullptr), ".");
  std::filesystem::create_directory(home.path() / "Pictures");
  EXPECT_EQ(screenshotFolder(nullptr, home.path().c_str()), home.path() / "Pictures");
  EXPECT_EQ(screenshotFolder("", home.path().c_str()), home.path() / "Pictures");
}

std::tm fifthOfJanuary() {
  std::tm time{};
  time.tm_year = 2026 - 1900;
  time.tm_mon = 0;
  time.tm_mday = 5;
  time.tm_hour = 9;
  time.tm_min = 7;
  time.tm_sec = 3;
  return time;
}

IndexedFrame smallFrame() {
  IndexedFrame frame;
  frame.width = 4;
  frame.height = 3;
  frame.pixels.assign(12, 0);
  frame.palette[0] = {63, 0, 0};
  return frame;
}

TEST(ScreenshotFile, ShotsOfOneSecondEachGetAFileOfTheirOwnAndNoneIsOverwritten) {
  TempFolder folder;
  folder.write("duomaze-20260105-090703-2.png", "taken by someone else");
  std::vector<std::string> names;
  for (int shot = 0; shot < 3; ++shot) {
    const SavedScreenshot saved = saveScreenshot(folder.path(), fifthOfJanuary(), smallFrame());
    ASSERT_EQ(saved.error, "");
    names.push_back(saved.path.filename().string());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"duomaze-20260105-090703.png",
                                             "duomaze-20260105-090703-3.png",
                                             "duomaze-20260105-090703-4.png"}));
  EXPECT_EQ(testing_support::readWholeFile(folder.path() / "duomaze-20260105-090703-2.png"),
            "taken by someone else");
  EXPECT_EQ(testing_support::readWholeFile(folder.path() / names[0]).substr(1, 3), "PNG");
}

TEST(ScreenshotFile, AShotThatCannotBeWrittenSaysWhyAndLeavesNoFile) {
  TempFolder folder;
  const SavedScreenshot missing =
      saveScreenshot(folder.path() / "no-such-folder", fifthOfJanuary(), smallFrame());
  EXPECT_TRUE(missing.path.empty());
  EXPECT_NE(missing.error.find("no-such-folder"), std::string::npos) << missing.error;
  EXPECT_NE(missing.error.find("No such file or directory"), std::string::npos) << missing.error;
  EXPECT_EQ(saveScreenshot(folder.path(), fifthOfJanuary(), IndexedFrame{}).error,
            "no picture to save");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace duomaze
