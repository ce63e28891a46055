/*
 * Reads and writes the text form of key scripts. kNamedKeys maps names to codes in both
 * directions: keyStringFromName parses with it and keyNameOf writes with it, so a written name
 * reads back to the same key string. parseKeyScript splits the text into lines, takes the "#@"
 * lines into version, speed, level and end, and parses the rest as "PASS KEY". The presses are
 * then sorted by pass, stably, so file order within a pass holds. splitSpeedLines and
 * joinSpeedLines escape the typed speed lines onto one script line and back.
 */
#include "record/KeyScript.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "input/KeyStrings.h"

namespace duomaze {

namespace {

struct NamedKey {
  std::string_view name;
  bool extended;
  int code;
};

using namespace keys;

constexpr std::array<NamedKey, 27> kNamedKeys = {{
    {"space", false, kSpaceCode},  {"esc", false, kEscapeCode},
    {"enter", false, kEnterCode},  {"backspace", false, kBackspaceCode},
    {"tab", false, kTabCode},      {"up", true, kScanUp},
    {"down", true, kScanDown},     {"left", true, kScanLeft},
    {"right", true, kScanRight},   {"home", true, kScanHome},
    {"end", true, kScanEnd},       {"pgup", true, kScanPageUp},
    {"pgdn", true, kScanPageDown}, {"ins", true, kScanInsert},
    {"del", true, kScanDelete},    {"f1", true, kScanF1},
    {"f2", true, kScanF1 + 1},     {"f3", true, kScanF1 + 2},
    {"f4", true, kScanF1 + 3},     {"f5", true, kScanF1 + 4},
    {"f6", true, kScanF1 + 5},     {"f7", true, kScanF1 + 6},
    {"f8", true, kScanF1 + 7},     {"f9", true, kScanF1 + 8},
    {"f10", true, kScanF10},       {"f11", true, kScanF11},
    {"f12", true, kScanF12},
}};

std::string makeKeyString(bool extended, int code) {
  return extended ? extendedKey(code) : characterKey(code);
}

// The whole text must be a decimal number from 0 to 255. "300", "7a", "" and "-1" all give
// nullopt.
std::optional<int> parseByte(std::string_view digits) {
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size() || value < 0 || value > 255) {
    return std::nullopt;
  }
  return value;
}

// Like parseByte with no upper bound. A number too large for int fails in from_chars.
std::optional<int> parseCount(std::string_view digits) {
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size() || value < 0) {
    return std::nullopt;
  }
  return value;
}

// "PASSES LEVELS HOW", HOW being the rest of the line.
std::optional<RecordedEnd> parseEndLine(std::string_view text) {
  // "12 3 window closed" gives 12 passes, 3 levels and how "window closed". HOW must not be empty,
  // so "12 3 " fails.
  const std::size_t firstBlank = text.find(' ');
  const std::size_t secondBlank =
      firstBlank == std::string_view::npos ? firstBlank : text.find(' ', firstBlank + 1);
  if (secondBlank == std::string_view::npos || secondBlank + 1 == text.size()) {
    return std::nullopt;
  }
  const std::optional<int> passes = parseCount(text.substr(0, firstBlank));
  const std::optional<int> levels =
      parseCount(text.substr(firstBlank + 1, secondBlank - firstBlank - 1));
  if (!passes || !levels) {
    return std::nullopt;
  }
  return RecordedEnd{*passes, *levels, std::string(text.substr(secondBlank + 1))};
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// The blanks that separate words, as a stream's >> skips them in the classic locale. A line
// feed never reaches here: it ends the line.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// The next word of a line, removed from it with the blanks before it; empty at the line's end.
std::string_view takeWord(std::string_view& line) {
  // For the line "  5 esc" this returns "5" and leaves " esc" in line.
  std::size_t start = 0;
  while (start < line.size() && isBlank(line[start])) {
    ++start;
  }
  std::size_t end = start;
  while (end < line.size() && !isBlank(line[end])) {
    ++end;
  }
  const std::string_view word = line.substr(start, end - start);
  line.remove_prefix(end);
  return word;
}

// At most one press a line, and a press line holds at least "P K" and its line feed: a bound
// that reserves no more than the text could hold, so the list never moves while it grows.
std::size_t mostPresses(std::string_view text) {
  // "1 a\n2 b\n" has 8 characters and 3 lines, so the bound is min(3, 9 / 4) = 2.
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  return std::min(lines, (text.size() + 1) / 4);
}

}  // namespace

// "lost" and "won" must match exactly, while any "error " followed by a code counts.
bool RecordedEnd::endedByItself() const {
  return how == "lost" || how == "won" || how.starts_with("error ");
}

std::string formatEndLine(const RecordedEnd& end) {
  return std::string(kEndLinePrefix) + std::to_string(end.passes) + " " +
         std::to_string(end.levels) + " " + end.how;
}

// Names are tried first, then a single printable character from 33 to 126 (a blank is spelled
// "space"), then "chr:N" or "ext:N". A known prefix with a bad number gives nullopt at once.
std::optional<std::string> keyStringFromName(std::string_view name) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.name == name) {
      return makeKeyString(key.extended, key.code);
    }
  }
  if (name.size() == 1 && name[0] >= 33 && name[0] <= 126) {
    return std::string(name);
  }
  for (const bool extended : {false, true}) {
    const std::string_view prefix = extended ? "ext:" : "chr:";
    if (name.starts_with(prefix)) {
      if (const std::optional<int> code = parseByte(name.substr(prefix.size()))) {
        return makeKeyString(extended, *code);
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::string keyNameOf(std::string_view keyString) {
  if (keyString.empty()) {
    return "";
  }
  // A single byte is a character key. Two bytes starting with code 0 are an extended key with a
  // scan code. Byte 7, for example, has no name and is not printable, so it is written "chr:7".
  const bool extended = keyString.size() == 2 && keyString[0] == '\0';
  if (keyString.size() == 1 || extended) {
    const int code = static_cast<unsigned char>(keyString.back());
    for (const NamedKey& key : kNamedKeys) {
      if (key.extended == extended && key.code == code) {
        return std::string(key.name);
      }
    }
    if (!extended && code >= 33 && code <= 126) {
      return std::string(keyString);
    }
    return (extended ? "ext:" : "chr:") + std::to_string(code);
  }
  // Key strings are one character or code 0 and a scan code; anything else shows its bytes.
  std::string name;
  for (const char c : keyString) {
    // Three bytes 1, 2 and 3 are written "chr:1+chr:2+chr:3".
    name += (name.empty() ? "chr:" : "+chr:") + std::to_string(static_cast<unsigned char>(c));
  }
  return name;
}

KeyScript parseKeyScript(std::string_view text) {
  KeyScript script;
  script.presses.reserve(mostPresses(text));
  int lineNumber = 0;
  std::size_t start = 0;
  // Using <= means a last line without a line feed is still read. Empty text gives one empty line,
  // which is skipped.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // Drops the carriage return of a CRLF line end, so scripts with either line ending read alike.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    // The error names the line, and everything parsed so far is cleared, so a failed script offers
    // no presses, speed, level or end.
    const auto fail = [&](const std::string& why) {
      script.error = "line " + std::to_string(lineNumber) + ": " + why;
      script.presses.clear();
      script.speed.reset();
      script.level.reset();
      script.end.reset();
      return script;
    };
    // These lines keep the rest of the line as it is, and a later line of the same kind replaces
    // an earlier one.
    if (line.starts_with(kSpeedLinePrefix)) {
      script.speed = std::string(line.substr(kSpeedLinePrefix.size()));
      continue;
    }
    if (line.starts_with(kLevelLinePrefix)) {
      script.level = std::string(line.substr(kLevelLinePrefix.size()));
      continue;
    }
    // Another version returns a fresh script holding only the error.
    if (line.starts_with(kVersionLinePrefix)) {
      const std::string_view version = line.substr(kVersionLinePrefix.size());
      if (version == kKeyScriptVersion) {
        continue;
      }
      script = KeyScript{};
      script.error = "line " + std::to_string(lineNumber) + ": key script version \"" +
                     std::string(version) + "\", but only version " +
                     std::string(kKeyScriptVersion) + " is known";
      return script;
    }
    // A bare "#@ end" is also taken as an end line, so it is refused as malformed instead of being
    // skipped as a comment.
    if (line.starts_with(kEndLinePrefix) || line == kEndLinePrefix.substr(0, 6)) {
      script.end = parseEndLine(line.substr(std::min(line.size(), kEndLinePrefix.size())));
      if (!script.end) {
        return fail("end line expected as \"#@ end PASSES LEVELS HOW\"");
      }
      continue;
    }
    const std::string_view passWord = takeWord(line);
    // Any first word starting with '#' makes the line a comment, including other "#@" lines.
    if (passWord.empty() || passWord.starts_with('#')) {
      continue;
    }
    int pass = 0;
    // from_chars refuses a leading '+' or blank, and a number too large for int is an error.
    const auto [passEnd, passError] =
        std::from_chars(passWord.data(), passWord.data() + passWord.size(), pass);
    if (passError != std::errc{} || passEnd != passWord.data() + passWord.size()) {
      return fail("pass number expected, found \"" + std::string(passWord) + "\"");
    }
    if (pass < 1) {
      return fail("pass number below 1");
    }
    const std::string_view keyWord = takeWord(line);
    if (keyWord.empty()) {
      return fail("key expected after the pass number");
    }
    // A third word makes the line fail, so a press line holds exactly one key.
    if (const std::string_view extra = takeWord(line); !extra.empty()) {
      return fail("one key a line, found \"" + std::string(extra) + "\" too");
    }
    std::optional<std::string> key = keyStringFromName(keyWord);
    if (!key) {
      return fail("unknown key \"" + std::string(keyWord) + "\"");
    }
    script.presses.push_back({pass, std::move(*key)});
  }
  // Scripts are written in pass order as a rule; sorting only the others spares a sort's
  // buffer as large as the list.
  const auto byPass = [](const ScriptedKey& a, const ScriptedKey& b) { return a.pass < b.pass; };
  if (!std::is_sorted(script.presses.begin(), script.presses.end(), byPass)) {
    std::stable_sort(script.presses.begin(), script.presses.end(), byPass);
  }
  return script;
}

// "ab\ncd", with a backslash and n in the middle, gives "ab" and "cd". "\x4" without two hex
// digits stays as written. A trailing line feed gives a last empty line, and empty text gives one
// empty line.
std::vector<std::string> splitSpeedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] == '\n' || (text[i] == '\\' && next == 'n')) {
      lines.push_back(std::move(current));
      current.clear();
      // Skips the 'n' of the two-character form, and the loop's ++i passes the backslash.
      i += text[i] == '\\' ? 1 : 0;
    } else if (text[i] == '\\' && next == '\\') {
      current.push_back('\\');
      ++i;
    } else if (text[i] == '\\' && next == 'x' && i + 3 < text.size() &&
               hexDigit(text[i + 2]) >= 0 && hexDigit(text[i + 3]) >= 0) {
      current.push_back(static_cast<char>(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3])));
      i += 3;
    } else {
      current.push_back(text[i]);
    }
  }
  lines.push_back(std::move(current));
  return lines;
}

// Lines "a\b" and "c" are joined to a\\b\nc. A line feed inside a line becomes \x0a, so it does
// not split the line on reading. Bytes from 0x80 up are written unchanged.
std::string joinSpeedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += i == 0 ? "" : "\\n";
    for (const char c : lines[i]) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '\\') {
        text += "\\\\";
      } else if (byte < 0x20 || byte == 0x7f) {
        // "\xHH" and its terminator take five of the eight characters.
        std::array<char, 8> escaped{};
        std::snprintf(escaped.data(), escaped.size(), "\\x%02x", byte);
        text += escaped.data();
      } else {
        text.push_back(c);
      }
    }
  }
  return text;
}

}  // namespace duomaze
