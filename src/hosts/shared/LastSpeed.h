#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace duomaze {

// The folder duomaze keeps what it remembers between runs in: $XDG_STATE_HOME/duomaze, else
// ~/.local/state/duomaze; empty when neither is known. Either variable may be null; a relative
// XDG_STATE_HOME is no place, as the desktop's rules have it.
[[nodiscard]] std::filesystem::path stateFolder(const char* xdgStateHome, const char* home);

// The speed the player typed last time, to suggest at the prompt: nothing when there is none or
// the file holds anything but one short line of printable text.
[[nodiscard]] std::optional<std::string> readLastSpeed(const std::filesystem::path& folder);

// Keeps the speed for the next run, making the folder when it is missing. Returns what failed,
// or the empty text.
std::string writeLastSpeed(const std::filesystem::path& folder, std::string_view speed);

// What the window suggests the first time: 10 passes a second.
inline constexpr std::string_view kFirstSpeed = "1000000";

}  // namespace duomaze
