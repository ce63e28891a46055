#include "hosts/shared/ScreenshotFile.h"

#include <array>
#include <system_error>

namespace duomaze {

std::filesystem::path screenshotFolder(const char* xdgPicturesDir, const char* home) {
  if (xdgPicturesDir != nullptr && *xdgPicturesDir != '\0') {
    return xdgPicturesDir;
  }
  if (home != nullptr && *home != '\0') {
    std::filesystem::path pictures = std::filesystem::path(home) / "Pictures";
    std::error_code error;
    if (std::filesystem::is_directory(pictures, error)) {
      return pictures;
    }
  }
  return ".";
}

std::filesystem::path screenshotPath(const std::filesystem::path& folder,
                                     const std::tm& localTime) {
  std::array<char, 32> stamp{};
  std::strftime(stamp.data(), stamp.size(), "duomaze-%Y%m%d-%H%M%S", &localTime);
  const std::string base = stamp.data();
  std::filesystem::path path = folder / (base + ".png");
  std::error_code error;
  for (int copy = 2; std::filesystem::exists(path, error); ++copy) {
    path = folder / (base + "-" + std::to_string(copy) + ".png");
  }
  return path;
}

}  // namespace duomaze
