#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace duomaze {

// One scripted key press: the key string is in the keyboard buffer when pass `pass` polls.
struct ScriptedKey {
  int pass = 1;
  std::string keyString;
  friend bool operator==(const ScriptedKey&, const ScriptedKey&) = default;
};

struct KeyScript {
  std::vector<ScriptedKey> presses;  // by pass, file order within a pass
  std::string error;                 // empty when the script was usable
};

// Parses "PASS KEY" lines; blank lines and lines starting with '#' are ignored. KEY is a
// printable character, a key name (esc, up, f1, ...), chr:N or ext:N.
[[nodiscard]] KeyScript parseKeyScript(std::string_view text);

// The key string of one KEY of the notation, or nullopt if it names no key.
[[nodiscard]] std::optional<std::string> keyStringFromName(std::string_view name);

// The notation of a key string as the trace writes it: a name where the key has one, else
// the printable character, else chr:N or ext:N; "" for no key.
[[nodiscard]] std::string keyNameOf(std::string_view keyString);

}  // namespace duomaze
