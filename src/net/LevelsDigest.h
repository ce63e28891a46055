#pragma once

#include <filesystem>
#include <string>

namespace duomaze {

// The SHA-256 of the files a game in `folder` reads, in the order it reads them: the level
// chain from lvl01.dat, following each level's next name, then lost.pcx and victory.pcx.
// Two ends whose digests agree play the same levels and show the same pictures
// (docs/online-protocol.md, "The level digest"). 64 lowercase hex digits.
[[nodiscard]] std::string levelsDigest(const std::filesystem::path& folder);

}  // namespace duomaze
