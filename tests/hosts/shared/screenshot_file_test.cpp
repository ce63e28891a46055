/*
 * Checks how a screenshot finds its folder and its file. picturesDirOfUserDirs reads the pictures
 * entry out of the text of a user-dirs.dirs file, and screenshotFolder chooses among that file,
 * the XDG_PICTURES_DIR variable, ~/Pictures and the home folder. saveScreenshot then writes a PNG
 * under a name built from the time. The folder test creates real folders in temporary ones step by
 * step, so each expectation there depends on what the steps before it created. The save tests
 * check the names chosen and that a failed save leaves nothing behind.
 */
#include <gtest/gtest.h>

#include "hosts/shared/ScreenshotFile.h"
#include "support/Replay.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

using testing_support::TempFolder;

TEST(ScreenshotFile, UserDirsLinesNameThePicturesFolderAsXdgUserDirReadsThem) {
  struct Case {
    const char* text;
    const char* expected;  // relative to home when it does not start with '/'
  };
  // Only a quoted value that is "$HOME" or starts with "$HOME/" or "/" counts. When the key
  // appears more than once, the last line wins, and a line commented with '#' is skipped. A null
  // expectation means no folder is found.
  const std::vector<Case> cases = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "Bilder"},
      {"XDG_PICTURES_DIR=\"/srv/shots\"\n", "/srv/shots"},
      {"# XDG_PICTURES_DIR=\"$HOME/old\"\n  XDG_PICTURES_DIR=\"$HOME/Fotos\"\n", "Fotos"},
      {"XDG_PICTURES_DIR=\"$HOME/Meine Bilder\"\r\n", "Meine Bilder"},  // blanks, CR LF
      {"XDG_PICTURES_DIR=\"$HOME/a\\\"b\\$c\"\n", "a\"b$c"},            // shell escapes
      {"XDG_PICTURES_DIR=\"$HOME/first\"\nXDG_PICTURES_DIR=\"$HOME/last\"\n", "last"},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", ""},  // the home folder itself
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", nullptr},
      {"XDG_PICTURES_DIR=\"Bilder\"\n", nullptr},  // neither $HOME/... nor absolute
      {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", nullptr},
      {"XDG_PICTURES_DIR=$HOME/Bilder\n", nullptr},  // not quoted
      {"XDG_PICTURES_DIR=\"$HOME/unclosed\n", nullptr},
      {"", nullptr},
  };
  const std::filesystem::path home = "/home/ada";
  for (const Case& c : cases) {
    const std::string text = c.text;
    // Turns an expectation into a path: null gives the empty path, a leading '/' is kept as it is,
    // the empty string gives home itself, and anything else is joined to home, so "Bilder" becomes
    // /home/ada/Bilder.
    const std::filesystem::path expected = c.expected == nullptr ? std::filesystem::path()
                                           : *c.expected == '/'  ? c.expected
                                           : std::string(c.expected).empty() ? home
                                                                             : home / c.expected;
    EXPECT_EQ(picturesDirOfUserDirs(text, home), expected) << text;
  }
  EXPECT_EQ(picturesDirOfUserDirs("XDG_PICTURES_DIR=\"$HOME/x\"\n", ""), std::filesystem::path())
      << "no home to put in";
}

TEST(ScreenshotFile, TheFolderFollowsUserDirsThenTheVariableThenPicturesThenHome) {
  TempFolder home;
  TempFolder config;
  TempFolder variable;
  // Kept as named strings so the c_str pointers handed to screenshotFolder stay valid for every
  // call below.
  const std::string homeText = home.path().string();
  const std::string configText = config.path().string();
  const std::string variableText = variable.path().string();
  const auto folderFor = [&](const char* configHome, const char* picturesDir) {
    return screenshotFolder(
        {.xdgConfigHome = configHome, .xdgPicturesDir = picturesDir, .home = homeText.c_str()});
  };
  // Nothing named, no ~/Pictures: the home folder, never the current one.
  EXPECT_EQ(folderFor(nullptr, nullptr), home.path());
  // Empty variables count as unset, just as missing ones do.
  EXPECT_EQ(folderFor("", ""), home.path());
  // ~/Pictures once it exists.
  std::filesystem::create_directory(home.path() / "Pictures");
  EXPECT_EQ(folderFor(nullptr, nullptr), home.path() / "Pictures");
  // $XDG_PICTURES_DIR over it, only when the folder exists.
  EXPECT_EQ(folderFor(nullptr, variableText.c_str()), variable.path());
  // A variable that names a missing folder is passed over for the next choice.
  EXPECT_EQ(folderFor(nullptr, "/no/such/folder"), home.path() / "Pictures");
  // user-dirs.dirs in ~/.config by default, over the variable as xdg-user-dir has it.
  home.write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  // The file's entry wins only once its folder exists; until then the variable still decides.
  EXPECT_EQ(folderFor(nullptr, variableText.c_str()), variable.path())
      << "the folder it names does not exist yet";
  std::filesystem::create_directory(home.path() / "Bilder");
  EXPECT_EQ(folderFor(nullptr, variableText.c_str()), home.path() / "Bilder");
  // $XDG_CONFIG_HOME moves the file: the one in ~/.config counts no more.
  EXPECT_EQ(folderFor(configText.c_str(), nullptr), home.path() / "Pictures");
  config.write("user-dirs.dirs",
               "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"" + variableText + "\"\n");
  EXPECT_EQ(folderFor(configText.c_str(), nullptr), variable.path());
  // A user-dirs.dirs that is a folder is no file to read.
  std::filesystem::remove(config.path() / "user-dirs.dirs");
  std::filesystem::create_directory(config.path() / "user-dirs.dirs");
  // With the file replaced by a folder of the same name, the choice drops back as if there were no
  // file.
  EXPECT_EQ(folderFor(configText.c_str(), nullptr), home.path() / "Pictures");
  // No home at all: nowhere (saving then says why).
  EXPECT_EQ(screenshotFolder({}), std::filesystem::path());
}

// tm_year counts from 1900 and tm_mon from 0, so these fields give the stamp 20260105-090703 that
// appears in the expected names.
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

// A 4 x 3 frame, 12 pixels all of index 0. IndexedFrame{}, by contrast, has no pixels and is
// refused.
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
  // This file already takes the -2 name, so the second shot must skip it: names go plain, then -3,
  // then -4, and the stranger's file keeps its content.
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
  // Bytes 1 to 3 of a PNG signature read "PNG".
  EXPECT_EQ(testing_support::readWholeFile(folder.path() / names[0]).substr(1, 3), "PNG");
}

TEST(ScreenshotFile, AShotThatCannotBeWrittenSaysWhyAndLeavesNoFile) {
  TempFolder folder;
  const SavedScreenshot missing =
      saveScreenshot(folder.path() / "no-such-folder", fifthOfJanuary(), smallFrame());
  EXPECT_TRUE(missing.path.empty());
  EXPECT_NE(missing.error.find("no-such-folder"), std::string::npos) << missing.error;
  // The error carries the folder's name and the system's text for a missing path.
  EXPECT_NE(missing.error.find("No such file or directory"), std::string::npos) << missing.error;
  EXPECT_EQ(saveScreenshot(folder.path(), fifthOfJanuary(), IndexedFrame{}).error,
            "no picture to save");
  // No folder at all (no home): the current folder is not taken instead.
  EXPECT_EQ(saveScreenshot({}, fifthOfJanuary(), smallFrame()).error,
            "no folder for screenshots: HOME is not set");
  // None of the three failed saves left a file in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace duomaze
