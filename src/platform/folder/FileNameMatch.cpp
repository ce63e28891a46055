#include "platform/folder/FileNameMatch.h"

#include <algorithm>

namespace duomaze {

namespace fs = std::filesystem;

namespace {

// Only a to z fold: the game's names are code page 437, where a locale's case rules would be
// wrong.
[[nodiscard]] std::string foldCase(std::string name) {
  std::ranges::transform(name, name.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return name;
}

}  // namespace

std::optional<fs::path> matchFileName(const fs::path& directory, const std::string& fileName) {
  std::error_code error;
  const fs::path exact = directory / fileName;
  const fs::file_status status = fs::status(exact, error);
  if (fs::exists(status)) {
    return fs::is_directory(status) ? std::nullopt : std::optional<fs::path>(exact);
  }
  const std::string wanted = foldCase(fileName);
  std::optional<fs::path> match;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
    if (foldCase(entry.path().filename().string()) == wanted && !entry.is_directory(error)) {
      if (match) {
        return std::nullopt;  // more than one candidate: the name is ambiguous
      }
      match = entry.path();
    }
  }
  return match;
}

}  // namespace duomaze
