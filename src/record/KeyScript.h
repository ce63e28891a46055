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

// How a recorded game ended, from its line "#@ end PASSES LEVELS HOW": after PASSES passes and
// LEVELS levels started, HOW is "lost", "won" or "error CODE" when the game ended by itself,
// else why it was stopped ("window closed", "signal SIGTERM", ...).
struct RecordedEnd {
  int passes = 0;
  int levels = 0;
  std::string how;
  // False when the run was stopped from outside: a replay then stops at the same point.
  [[nodiscard]] bool endedByItself() const;
  friend bool operator==(const RecordedEnd&, const RecordedEnd&) = default;
};

struct KeyScript {
  std::vector<ScriptedKey> presses;  // by pass, file order within a pass
  // What was typed at the speed prompt, from a line "#@ speed TEXT", if the script has one.
  std::optional<std::string> speed;
  // The level the game started at, from a line "#@ level FILE", if the script has one.
  std::optional<std::string> level;
  std::optional<RecordedEnd> end;
  std::string error;  // empty when the script was usable
};

// The largest key script read: some two million presses, far beyond any game played, yet a
// bound on the memory a script can take.
inline constexpr std::size_t kKeyScriptMaxBytes = std::size_t{16} * 1024 * 1024;

// The line of a key script that holds what was typed at the speed prompt: "#@ speed TEXT".
inline constexpr std::string_view kSpeedLinePrefix = "#@ speed ";
// The line of a key script that names the level the game started at, when it was not the head
// of the chain: "#@ level FILE".
inline constexpr std::string_view kLevelLinePrefix = "#@ level ";
// The line of a recorded key script that says how the game ended.
inline constexpr std::string_view kEndLinePrefix = "#@ end ";

// "#@ end PASSES LEVELS HOW", without a line end.
[[nodiscard]] std::string formatEndLine(const RecordedEnd& end);

// The first line of a recorded key script: the version of the notation it is written in. A
// script without it is read as version 1; another version is refused.
inline constexpr std::string_view kVersionLinePrefix = "#@ duomaze-keys ";
inline constexpr std::string_view kKeyScriptVersion = "1";
inline constexpr std::string_view kVersionLine = "#@ duomaze-keys 1";
static_assert(kVersionLine.substr(0, kVersionLinePrefix.size()) == kVersionLinePrefix &&
              kVersionLine.substr(kVersionLinePrefix.size()) == kKeyScriptVersion);

// Parses "PASS KEY" lines; blank lines and other lines starting with '#' are ignored. KEY is a
// printable character, a key name (esc, up, f1, ...), chr:N or ext:N.
[[nodiscard]] KeyScript parseKeyScript(std::string_view text);

// The key string of one KEY of the notation, or nullopt if it names no key.
[[nodiscard]] std::optional<std::string> keyStringFromName(std::string_view name);

// The notation of a key string as the trace writes it: a name where the key has one, else
// the printable character, else chr:N or ext:N; "" for no key.
[[nodiscard]] std::string keyNameOf(std::string_view keyString);

// Splits a speed text into the lines typed one after the other, at line feeds and at the two
// characters "\n". "\\" stands for one backslash and "\xHH" for the byte of two hex digits;
// any other backslash is itself.
[[nodiscard]] std::vector<std::string> splitSpeedLines(const std::string& text);
// The speed text of typed lines, which splitSpeedLines turns back into the same lines byte for
// byte: joined by "\n", a backslash written "\\", control characters "\xHH".
[[nodiscard]] std::string joinSpeedLines(const std::vector<std::string>& lines);

}  // namespace duomaze
