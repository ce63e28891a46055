/*
 * Chooses the folder the game runs in, and writes the help text that explains the choice.
 * findGameFolder takes an explicit --dir as it is, once it is shown to be an existing directory.
 * Otherwise it walks the list that candidates builds and takes the first folder that holds the
 * first level file, falling back to the current folder. describeGameFolderSearch walks that same
 * list, so the help names the folders in the order the search tries them. standardGameFolderPlaces
 * fills in the configured installed folder and the folder found from the running program's path.
 */
#include "install/GameFolder.h"

#include "screen/FileNameMatch.h"

namespace duomaze {

namespace fs = std::filesystem;

namespace {

[[nodiscard]] bool holdsFirstLevel(const fs::path& folder) {
  return matchFileName(folder, kFirstLevelFile).has_value();
}

// The current folder always comes first. The folder found from the program's path follows when it
// is known, and the configured installed folder comes last only when it differs from that one, so
// no folder is searched or listed twice.
[[nodiscard]] std::vector<GameFolderChoice> candidates(const GameFolderPlaces& places) {
  std::vector<GameFolderChoice> list{{places.current, GameFolderSource::Current}};
  if (places.besideProgram) {
    list.push_back({*places.besideProgram, GameFolderSource::BesideProgram});
  }
  if (!places.besideProgram || *places.besideProgram != places.installed) {
    list.push_back({places.installed, GameFolderSource::Installed});
  }
  return list;
}

}  // namespace

GameFolderResult findGameFolder(const GameFolderPlaces& places) {
  GameFolderResult result;
  if (places.requested) {
    const fs::path& folder = *places.requested;
    std::error_code error;
    // The error_code overload keeps a missing or unreadable path from throwing. A failed lookup
    // gives a status that does not count as existing, so it is reported as "no such folder".
    const fs::file_status status = fs::status(folder, error);
    if (!fs::exists(status)) {
      result.error = "--dir: " + folder.string() + ": no such folder";
    } else if (!fs::is_directory(status)) {
      result.error = "--dir: " + folder.string() + ": not a folder";
    } else {
      result.choice = GameFolderChoice{folder, GameFolderSource::Requested};
    }
    return result;
  }
  for (const GameFolderChoice& candidate : candidates(places)) {
    // An empty path is skipped without looking at the disk.
    if (!candidate.folder.empty() && holdsFirstLevel(candidate.folder)) {
      result.choice = candidate;
      return result;
    }
  }
  result.choice = GameFolderChoice{places.current, GameFolderSource::NoneFound};
  return result;
}

GameFolderPlaces standardGameFolderPlaces(std::optional<fs::path> requested) {
  GameFolderPlaces places;
  places.requested = std::move(requested);
  places.installed = DUOMAZE_INSTALLED_GAME_DIR;
  std::error_code error;
  // On Linux this link names the running program. When it cannot be read, besideProgram stays
  // empty, and only the current and configured folders are tried.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error && program.has_parent_path()) {
    places.besideProgram =
        (program.parent_path() / DUOMAZE_GAME_DIR_FROM_PROGRAMS).lexically_normal();
  }
  return places;
}

std::string describeGameFolderSearch(const GameFolderPlaces& places) {
  std::string text =
      "The game folder (levels and closing pictures) is --dir DIR when given,\n"
      "else the first of these that holds " +
      std::string(kFirstLevelFile) + ":\n";
  for (const GameFolderChoice& candidate : candidates(places)) {
    text += "  " + candidate.folder.string();
    text += candidate.source == GameFolderSource::Current ? " (the current folder)\n"
            : candidate.source == GameFolderSource::BesideProgram
                ? " (installed, found from the program's path)\n"
                : " (installed)\n";
  }
  text += "else the current folder, where the game reports the missing level.\n";
  return text;
}

}  // namespace duomaze
