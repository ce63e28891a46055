#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace duomaze {

// The places the game may run in, in the order they are tried.
struct GameFolderPlaces {
  std::optional<std::filesystem::path> requested;  // --dir, taken as it is
  std::filesystem::path current = ".";
  // The installed game folder found from the program's own path, for an install that was
  // moved or unpacked elsewhere; empty when the program's path is unknown.
  std::optional<std::filesystem::path> besideProgram;
  std::filesystem::path installed;  // where `cmake --install` put the game folder
};

enum class GameFolderSource { Requested, Current, BesideProgram, Installed, NoneFound };

struct GameFolderChoice {
  std::filesystem::path folder;
  GameFolderSource source = GameFolderSource::NoneFound;
};

// A folder to run in, or an error line when --dir names no folder.
struct GameFolderResult {
  std::optional<GameFolderChoice> choice;
  std::string error;
};

// The first level the game opens; a folder is a game folder when the game would find it there.
inline constexpr const char* kFirstLevelFile = "lvl01.dat";

// --dir when given (it must name an existing folder); else the first of the current folder, the
// installed folder beside the program and the configured installed folder that holds the first
// level; else the current folder, where the game reports the missing level itself.
[[nodiscard]] GameFolderResult findGameFolder(const GameFolderPlaces& places);

// The places of this program: the current folder, the configured installed folder and the one
// found from /proc/self/exe.
[[nodiscard]] GameFolderPlaces standardGameFolderPlaces(
    std::optional<std::filesystem::path> requested);

// For --help: the order of the search, naming the folders of `places` that are looked in.
[[nodiscard]] std::string describeGameFolderSearch(const GameFolderPlaces& places);

}  // namespace duomaze
