#include "hosts/shared/ScreenshotFile.h"

#include <array>
#include <cerrno>
#include <system_error>

#include "fileio/OutputFile.h"
#include "hosts/shared/PngWriter.h"

namespace duomaze {

namespace {

// More shots than this in one second are not kept apart: a held key's repeats, not a player.
constexpr int kCopiesInOneSecond = 1000;

}  // namespace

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

std::string screenshotName(const std::tm& localTime, int copy) {
  std::array<char, 32> stamp{};
  std::strftime(stamp.data(), stamp.size(), "duomaze-%Y%m%d-%H%M%S", &localTime);
  return std::string(stamp.data()) + (copy > 1 ? "-" + std::to_string(copy) : "") + ".png";
}

SavedScreenshot saveScreenshot(const std::filesystem::path& folder, const std::tm& localTime,
                               const IndexedFrame& frame) {
  const std::string bytes = encodePng(frame);
  if (bytes.empty()) {
    return {{}, "no picture to save"};
  }
  for (int copy = 1; copy <= kCopiesInOneSecond; ++copy) {
    const std::filesystem::path path = folder / screenshotName(localTime, copy);
    OutputFile file(path, path.string());
    file.write(bytes);
    // Never replacing: another shot of this second, or another program, may have the name.
    if (file.commit(OutputFile::Replace::Never)) {
      return {path, {}};
    }
    if (file.errorNumber() != EEXIST) {
      return {{}, file.error()};
    }
  }
  return {{}, "too many screenshots in one second"};
}

}  // namespace duomaze
