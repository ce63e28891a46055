#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace duomaze {

// The content of a file, gunzipped when it is gzip-compressed (a plain file is read as it is).
// Throws FontError when the file cannot be read.
[[nodiscard]] std::vector<std::uint8_t> readPossiblyGzippedFile(const std::filesystem::path& path);

}  // namespace duomaze
