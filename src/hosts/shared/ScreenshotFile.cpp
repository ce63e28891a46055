/*
 * Finds the folder screenshots go to and saves each shot there under a name no file has yet.
 * screenshotFolder tries four places in order: the pictures folder that user-dirs.dirs names (read
 * by picturesDirOfUserDirs), then XDG_PICTURES_DIR, then ~/Pictures, then home itself. It takes
 * the first of these that is an existing folder. saveScreenshot encodes the frame once and tries
 * the names from screenshotName for copies 1, 2, ... of one second. It commits with Replace::Never
 * and moves on only when a name is already taken.
 */
#include "hosts/shared/ScreenshotFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

#include "fileio/OutputFile.h"
#include "fileio/ReadInputFile.h"
#include "hosts/shared/PngWriter.h"

namespace duomaze {

namespace {

// user-dirs.dirs holds a line for each of a few folders; anything larger is not one.
constexpr std::size_t kUserDirsMaxBytes = std::size_t{64} * 1024;

// More shots than this in one second are not kept apart: a held key's repeats, not a player.
constexpr int kCopiesInOneSecond = 1000;

}  // namespace

std::filesystem::path picturesDirOfUserDirs(std::string_view text,
                                            const std::filesystem::path& home) {
  // Each later matching line overwrites this, so the last valid line wins.
  std::filesystem::path found;
  while (!text.empty()) {
    // With no newline left, find gives npos and the last line runs to the end of the text.
    const std::size_t lineEnd = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, lineEnd);
    // The min keeps the cut in range when the final line has no newline.
    text.remove_prefix(std::min(lineEnd + 1, text.size()));
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      line.remove_prefix(1);
    }
    // The key must begin the line after blanks; a space before the equals sign makes the line not
    // match.
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    if (!line.starts_with(kKey)) {
      continue;  // a comment, a blank line or another folder
    }
    line.remove_prefix(kKey.size());
    // The file is read by a shell: a value in double quotes, where a backslash keeps the
    // character after it as it is.
    if (!line.starts_with('"')) {
      continue;
    }
    std::string value;
    bool closed = false;
    for (std::size_t i = 1; i < line.size(); ++i) {
      // A backslash as the last character has nothing to keep, so it is taken as itself; the line
      // then has no closing quote and is dropped.
      if (line[i] == '\\' && i + 1 < line.size()) {
        value.push_back(line[++i]);
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        value.push_back(line[i]);
      }
    }
    // A line without its closing quote is ignored, leaving any earlier value in place.
    if (!closed) {
      continue;
    }
    constexpr std::string_view kHome = "$HOME";
    const std::string_view named = value;
    if (named == kHome || named.starts_with("$HOME/")) {
      // For "$HOME/Pics", below is "Pics" and the result is home/"Pics"; for "$HOME" alone, min
      // gives 5 and an empty below, so the result is home itself.
      const std::string_view below = named.substr(std::min(named.size(), kHome.size() + 1));
      // Without a home, a $HOME line changes nothing; forms like ${HOME} or relative paths are
      // never taken.
      if (!home.empty()) {
        found = below.empty() ? home : home / std::string(below);
      }
    } else if (named.starts_with('/')) {
      found = std::string(named);
    }
  }
  return found;
}

std::filesystem::path screenshotFolder(const PicturesFolderHints& hints) {
  const auto given = [](const char* variable) { return variable != nullptr && *variable != '\0'; };
  // An empty HOME counts as unset.
  std::filesystem::path home = given(hints.home) ? hints.home : "";
  // Any error while checking counts as not a folder, and nothing is thrown.
  const auto isFolder = [](const std::filesystem::path& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
  };
  // XDG_CONFIG_HOME wins, else ~/.config; with neither, user-dirs.dirs is skipped.
  const std::filesystem::path configHome = given(hints.xdgConfigHome) ? hints.xdgConfigHome
                                           : home.empty()             ? ""
                                                                      : home / ".config";
  if (!configHome.empty()) {
    const InputFileText userDirs = readInputFile(configHome / "user-dirs.dirs", kUserDirsMaxBytes);
    // Any read failure, including a file over 64 KiB, skips to the next choice.
    if (userDirs.failure == InputFileFailure::None) {
      if (std::filesystem::path named = picturesDirOfUserDirs(userDirs.text, home);
          isFolder(named)) {
        return named;
      }
    }
  }
  if (given(hints.xdgPicturesDir) && isFolder(hints.xdgPicturesDir)) {
    return hints.xdgPicturesDir;
  }
  if (!home.empty() && isFolder(home / "Pictures")) {
    return home / "Pictures";
  }
  // Empty when HOME is not given, which saveScreenshot then refuses.
  return home;
}

std::string screenshotName(const std::tm& localTime, int copy) {
  std::array<char, 32> stamp{};
  std::strftime(stamp.data(), stamp.size(), "duomaze-%Y%m%d-%H%M%S", &localTime);
  // Copy 1 has no number: copy 3 of 12:00:05 on a day gives "duomaze-YYYYMMDD-120005-3.png".
  return std::string(stamp.data()) + (copy > 1 ? "-" + std::to_string(copy) : "") + ".png";
}

SavedScreenshot saveScreenshot(const std::filesystem::path& folder, const std::tm& localTime,
                               const IndexedFrame& frame) {
  if (folder.empty()) {
    return {{}, "no folder for screenshots: HOME is not set"};
  }
  // Encoded once; the same bytes go to every name tried.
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
    // Only a name already taken moves on to the next copy; any other failure ends the search with
    // that error.
    if (file.errorNumber() != EEXIST) {
      return {{}, file.error()};
    }
  }
  return {{}, "too many screenshots in one second"};
}

}  // namespace duomaze
