#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace duomaze {

// Whether two names differ at most in the letters a to z being upper or lower case. Only a to z
// fold: the game's names are code page 437, where a locale's case rules would be wrong.
[[nodiscard]] bool equalIgnoringLetterCase(std::string_view first, std::string_view second);

// The file in `directory` that the plain file name refers to: a file of exactly that name, or
// else the single file whose name differs from it only in the letters a to z being upper or
// lower case. None, or more than one such file, gives nullopt; folders never match.
[[nodiscard]] std::optional<std::filesystem::path> matchFileName(
    const std::filesystem::path& directory, const std::string& fileName);

// The same, and a folder that cannot be read is reported in `readError` (with nullopt).
[[nodiscard]] std::optional<std::filesystem::path> matchFileName(
    const std::filesystem::path& directory, const std::string& fileName,
    std::error_code& readError);

}  // namespace duomaze
