#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/IndexedFrame.h"

namespace duomaze {

// The environment variables that tell where the pictures folder is; each may be null (unset).
struct PicturesFolderHints {
  const char* xdgConfigHome = nullptr;
  const char* xdgPicturesDir = nullptr;
  const char* home = nullptr;
};

// The folder screenshots go to, by the rules of `xdg-user-dir PICTURES`: the XDG_PICTURES_DIR
// line of user-dirs.dirs in $XDG_CONFIG_HOME (default ~/.config), else $XDG_PICTURES_DIR, else
// ~/Pictures, else the home folder itself; each only when it is a folder that exists. Never the
// current folder, which may be the game folder. Empty when there is no home folder either.
[[nodiscard]] std::filesystem::path screenshotFolder(const PicturesFolderHints& hints);

// The pictures folder a user-dirs.dirs text names: its last XDG_PICTURES_DIR="..." line, the
// value shell-quoted, either "$HOME/..." (home put in) or an absolute path. Empty when no line
// of that form names one.
[[nodiscard]] std::filesystem::path picturesDirOfUserDirs(std::string_view text,
                                                          const std::filesystem::path& home);

// duomaze-YYYYMMDD-HHMMSS.png for the given local time, the copy-th of that second: the first
// has no number, later ones -2, -3, ... before the extension.
[[nodiscard]] std::string screenshotName(const std::tm& localTime, int copy);

struct SavedScreenshot {
  std::filesystem::path path;  // where it was saved; empty when it was not
  std::string error;           // why not, naming the file; empty when saved
};

// Saves the frame as a PNG in folder (none when it is empty) under the first name of that second
// that no file has yet: shots taken within one second each get a file of their own, and no file is
// ever overwritten. A shot that could not be written completely leaves no file behind.
SavedScreenshot saveScreenshot(const std::filesystem::path& folder, const std::tm& localTime,
                               const IndexedFrame& frame);

}  // namespace duomaze
