#pragma once

#include <cstddef>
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
  // What was typed at the speed prompt, from a line "#@ speed TEXT", if the script has one.
  std::optional<std::string> speed;
  std::string error;  // empty when the script was usable
};

// The largest key script read: some two million presses, far beyond any game played, yet a
// bound on the memory a script can take.
inline constexpr std::size_t kKeyScriptMaxBytes = std::size_t{16} * 1024 * 1024;

// The line of a key script that holds what was typed at the speed prompt: "#@ speed TEXT".
inline constexpr std::string_view kSpeedLinePrefix = "#@ speed ";

// Parses "PASS KEY" lines; blank lines and other lines starting with '#' are ignored. KEY is a
// printable character, a key name (esc, up, f1, ...), chr:N or ext:N.
[[nodiscard]] KeyScript parseKeyScript(std::string_view text);

// The key string of one KEY of the notation, or nullopt if it names no key.
[[nodiscard]] std::optional<std::string> keyStringFromName(std::string_view name);

// The notation of a key string as the trace writes it: a name where the key has one, else
// the printable character, else chr:N or ext:N; "" for no key.
[[nodiscard]] std::string keyNameOf(std::string_view keyString);

// Splits a speed text into the lines typed one after the other, at line feeds and at the two
// characters "\n".
[[nodiscard]] std::vector<std::string> splitSpeedLines(const std::string& text);
// The speed text of typed lines: joined by the two characters "\n".
[[nodiscard]] std::string joinSpeedLines(const std::vector<std::string>& lines);

}  // namespace duomaze
