#include <gtest/gtest.h>

#include "hosts/shared/ScreenshotFile.h"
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

TEST(ScreenshotFile, NamedByLocalTimeAndNeverOverwritten) {
  TempFolder folder;
  std::tm time{};
  time.tm_year = 2026 - 1900;
  time.tm_mon = 0;
  time.tm_mday = 5;
  time.tm_hour = 9;
  time.tm_min = 7;
  time.tm_sec = 3;
  const std::filesystem::path first = screenshotPath(folder.path(), time);
  EXPECT_EQ(first, folder.path() / "duomaze-20260105-090703.png");
  folder.write(first.filename().string(), "taken");
  EXPECT_EQ(screenshotPath(folder.path(), time), folder.path() / "duomaze-20260105-090703-2.png");
}

}  // namespace
}  // namespace duomaze
