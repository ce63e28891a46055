#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace duomaze {

// The file in `directory` that the plain file name refers to: a file of exactly that name, or
// else the single file whose name differs from it only in the letters a to z being upper or
// lower case. None, or more than one such file, gives nullopt; folders never match.
[[nodiscard]] std::optional<std::filesystem::path> matchFileName(
    const std::filesystem::path& directory, const std::string& fileName);

}  // namespace duomaze
