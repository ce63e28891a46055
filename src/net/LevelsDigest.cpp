#include "net/LevelsDigest.h"

#include <optional>
#include <set>
#include <span>

#include "game/RunGame.h"
#include "net/Sha256.h"
#include "screen/FileSource.h"
#include "screen/Files.h"

namespace duomaze {

namespace {

// Far beyond any level or picture the game reads; a bound on what one file can take.
constexpr std::size_t kMaxFileBytes = std::size_t{64} * 1024 * 1024;
// A chain that long is a loop the name check did not catch (names differing in case only).
constexpr int kMaxLevels = 10000;

// The file's bytes as the game's file channels find and read it; none when it cannot.
std::optional<std::string> readGameFile(const std::filesystem::path& folder,
                                        const std::string& name) {
  try {
    FolderSource source(folder);
    const std::unique_ptr<OpenFile> file = source.open(name);
    if (file == nullptr || file->size() > kMaxFileBytes) {
      return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(file->size()), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
      const std::size_t piece = file->readAt(got, std::span<char>(bytes).subspan(got));
      if (piece == 0) {
        break;
      }
      got += piece;
    }
    bytes.resize(got);
    return bytes;
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
}

void addFile(Sha256& hash, const std::string& name, const std::optional<std::string>& bytes) {
  hash.update(name);
  hash.update(std::string_view("\0", 1));
  if (!bytes) {
    hash.update("missing");
    return;
  }
  hash.update(std::to_string(bytes->size()));
  hash.update(std::string_view("\0", 1));
  hash.update(*bytes);
}

// The next level's name as the game reads it: the first line of the file, through the
// file channels; none when the line cannot be read (the game stops there with an error).
std::string nextLevelName(const std::filesystem::path& folder, const std::string& name) {
  FileChannels files(folder);
  try {
    files.openTextFile(name, 1);
    return files.readLine(1);
  } catch (const RuntimeError&) {
    return {};
  }
}

}  // namespace

std::string levelsDigest(const std::filesystem::path& folder) {
  Sha256 hash;
  std::set<std::string> seen;
  std::string level = kFirstLevel;
  for (int count = 0; !level.empty() && count < kMaxLevels && seen.insert(level).second; ++count) {
    const std::optional<std::string> bytes = readGameFile(folder, level);
    addFile(hash, level, bytes);
    level = bytes ? nextLevelName(folder, level) : std::string{};
  }
  for (const std::string picture : {"lost.pcx", "victory.pcx"}) {
    addFile(hash, picture, readGameFile(folder, picture));
  }
  return hash.hexDigest();
}

}  // namespace duomaze
