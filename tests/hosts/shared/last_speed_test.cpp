/*
 * Checks where the last speed typed at the prompt is kept and how it is read back. stateFolder
 * takes an absolute state folder if given, else the home folder's .local/state. writeLastSpeed
 * returns an empty string on success and a message otherwise, and readLastSpeed gives nothing for
 * any content that is not one speed line.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "hosts/shared/LastSpeed.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

using testing_support::TempFolder;

TEST(LastSpeed, LivesInTheStateFolderTheDesktopNames) {
  EXPECT_EQ(stateFolder("/state", "/home/p"), "/state/duomaze");
  EXPECT_EQ(stateFolder(nullptr, "/home/p"), "/home/p/.local/state/duomaze");
  EXPECT_EQ(stateFolder("", "/home/p"), "/home/p/.local/state/duomaze");
  // A relative state folder is passed over, as an unset or empty one is.
  EXPECT_EQ(stateFolder("relative", "/home/p"), "/home/p/.local/state/duomaze");
  // With neither folder known there is nowhere to keep the speed.
  EXPECT_EQ(stateFolder(nullptr, nullptr), "");
}

TEST(LastSpeed, WrittenSpeedIsReadBackInAFolderMadeForIt) {
  TempFolder temp;
  const std::filesystem::path folder = temp.path() / "state" / "duomaze";
  EXPECT_EQ(readLastSpeed(folder), std::nullopt);  // the first time
  // Writing makes the state and duomaze folders, which do not exist yet.
  EXPECT_EQ(writeLastSpeed(folder, "250000"), "");
  EXPECT_EQ(readLastSpeed(folder), std::optional<std::string>("250000"));
  EXPECT_EQ(writeLastSpeed(folder, "4.5E5"), "");
  EXPECT_EQ(readLastSpeed(folder), std::optional<std::string>("4.5E5"));
  // Nothing that could not be typed at the prompt is kept, and the speed before stays.
  EXPECT_NE(writeLastSpeed(folder, ""), "");
  EXPECT_NE(writeLastSpeed(folder, "12\n34"), "");
  EXPECT_EQ(readLastSpeed(folder), std::optional<std::string>("4.5E5"));
  // An empty folder path is refused.
  EXPECT_NE(writeLastSpeed({}, "5"), "");
}

TEST(LastSpeed, FileThatHoldsNoSpeedSuggestsNothing) {
  TempFolder temp;
  for (const std::string& content : {std::string(""), std::string("\n"), std::string("1\n2\n"),
                                     std::string(100, '9'), std::string("\x1b[2J")}) {
    std::ofstream(temp.path() / "last-speed", std::ios::binary) << content;
    EXPECT_EQ(readLastSpeed(temp.path()), std::nullopt) << content;
  }
  std::filesystem::remove(temp.path() / "last-speed");
  // A folder named like the file reads as no speed, not as an error.
  std::filesystem::create_directory(temp.path() / "last-speed");
  EXPECT_EQ(readLastSpeed(temp.path()), std::nullopt);
}

}  // namespace
}  // namespace duomaze
