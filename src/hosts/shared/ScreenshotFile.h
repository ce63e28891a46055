#pragma once

#include <ctime>
#include <filesystem>
#include <string>

#include "host/IndexedFrame.h"

namespace duomaze {

// The folder screenshots go to: the pictures folder the desktop names ($XDG_PICTURES_DIR),
// else ~/Pictures when it exists, else the current folder. Either variable may be null.
[[nodiscard]] std::filesystem::path screenshotFolder(const char* xdgPicturesDir, const char* home);

// duomaze-YYYYMMDD-HHMMSS.png for the given local time, the copy-th of that second: the first
// has no number, later ones -2, -3, ... before the extension.
[[nodiscard]] std::string screenshotName(const std::tm& localTime, int copy);

struct SavedScreenshot {
  std::filesystem::path path;  // where it was saved; empty when it was not
  std::string error;           // why not, naming the file; empty when saved
};

// Saves the frame as a PNG under the first name of that second that no file has yet: shots
// taken within one second each get a file of their own, and no file is ever overwritten. A shot
// that could not be written completely leaves no file behind.
SavedScreenshot saveScreenshot(const std::filesystem::path& folder, const std::tm& localTime,
                               const IndexedFrame& frame);

}  // namespace duomaze
