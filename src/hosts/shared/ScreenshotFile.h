#pragma once

#include <ctime>
#include <filesystem>
#include <string>

namespace duomaze {

// The folder screenshots go to: the pictures folder the desktop names ($XDG_PICTURES_DIR),
// else ~/Pictures when it exists, else the current folder. Either variable may be null.
[[nodiscard]] std::filesystem::path screenshotFolder(const char* xdgPicturesDir, const char* home);

// duomaze-YYYYMMDD-HHMMSS.png for the given local time; when that file exists already (two
// screenshots in one second), -2, -3, ... goes before the extension.
[[nodiscard]] std::filesystem::path screenshotPath(const std::filesystem::path& folder,
                                                   const std::tm& localTime);

}  // namespace duomaze
