#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/KeyBindings.h"

namespace duomaze {

// A key file holds a few dozen short lines; anything much larger is not one.
inline constexpr std::size_t kKeysConfigMaxBytes = std::size_t{64} * 1024;
inline constexpr std::size_t kKeysConfigWarningsShown = 20;

// The key file, one `ACTION = KEY[, KEY...]` a line, `#` to the line's end a comment. A line
// replaces the preset's keys of its action (several lines of one action add up; a line with
// no key leaves the action without one); actions the file does not name keep the preset's
// keys. A key bound twice gives the action of the later line.
//
// Applies `text` over `bindings` and returns the warnings, `keys.conf:LINE: what is wrong`. A
// line that does not parse, names an unknown action or an unknown key is left out whole. Past
// kKeysConfigWarningsShown warnings, one last line counts the ones left out.
[[nodiscard]] std::vector<std::string> applyKeysConfig(std::string_view text,
                                                       KeyBindings& bindings);

// The bindings in the key file's own format, with a few lines of comment on top.
[[nodiscard]] std::string formatKeysConfig(const KeyBindings& bindings);

// $XDG_CONFIG_HOME/duomaze/keys.conf, else ~/.config/duomaze/keys.conf; empty without either
// variable. A relative XDG_CONFIG_HOME counts as unset.
[[nodiscard]] std::optional<std::filesystem::path> keysConfigPath(const char* xdgConfigHome,
                                                                  const char* home);

struct LoadedKeys {
  KeyBindings bindings;
  std::vector<std::string> warnings;
};

// The preset with the key file at `path` over it, a leading UTF-8 byte-order mark skipped. No
// file is no warning; a file that cannot be read (not a regular file, larger than
// kKeysConfigMaxBytes, refused by the system) is one warning, and the preset stays as it is.
[[nodiscard]] LoadedKeys loadKeys(const KeyBindings& preset,
                                  const std::optional<std::filesystem::path>& path);

}  // namespace duomaze
