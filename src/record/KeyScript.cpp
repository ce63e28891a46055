#include "record/KeyScript.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <sstream>

namespace duomaze {

namespace {

struct NamedKey {
  std::string_view name;
  bool extended;
  int code;
};

constexpr std::array<NamedKey, 27> kNamedKeys = {{
    {"space", false, 32}, {"esc", false, 27}, {"enter", false, 13}, {"backspace", false, 8},
    {"tab", false, 9},    {"up", true, 72},   {"down", true, 80},   {"left", true, 75},
    {"right", true, 77},  {"home", true, 71}, {"end", true, 79},    {"pgup", true, 73},
    {"pgdn", true, 81},   {"ins", true, 82},  {"del", true, 83},    {"f1", true, 59},
    {"f2", true, 60},     {"f3", true, 61},   {"f4", true, 62},     {"f5", true, 63},
    {"f6", true, 64},     {"f7", true, 65},   {"f8", true, 66},     {"f9", true, 67},
    {"f10", true, 68},    {"f11", true, 133}, {"f12", true, 134},
}};

std::string makeKeyString(bool extended, int code) {
  std::string key;
  if (extended) {
    key.push_back('\0');
  }
  key.push_back(static_cast<char>(code));
  return key;
}

std::optional<int> parseByte(std::string_view digits) {
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size() || value < 0 || value > 255) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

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
    name += (name.empty() ? "chr:" : "+chr:") + std::to_string(static_cast<unsigned char>(c));
  }
  return name;
}

KeyScript parseKeyScript(std::string_view text) {
  KeyScript script;
  int lineNumber = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (line.starts_with(kSpeedLinePrefix)) {
      script.speed = std::string(line.substr(kSpeedLinePrefix.size()));
      continue;
    }
    std::istringstream words{std::string(line)};
    std::string passWord;
    std::string keyWord;
    std::string extra;
    if (!(words >> passWord) || passWord.starts_with('#')) {
      continue;
    }
    const auto fail = [&](const std::string& why) {
      script.error = "line " + std::to_string(lineNumber) + ": " + why;
      script.presses.clear();
      script.speed.reset();
      return script;
    };
    int pass = 0;
    const auto [passEnd, passError] =
        std::from_chars(passWord.data(), passWord.data() + passWord.size(), pass);
    if (passError != std::errc{} || passEnd != passWord.data() + passWord.size()) {
      return fail("pass number expected, found \"" + passWord + "\"");
    }
    if (pass < 1) {
      return fail("pass number below 1");
    }
    if (!(words >> keyWord)) {
      return fail("key expected after the pass number");
    }
    if (words >> extra) {
      return fail("one key a line, found \"" + extra + "\" too");
    }
    std::optional<std::string> key = keyStringFromName(keyWord);
    if (!key) {
      return fail("unknown key \"" + keyWord + "\"");
    }
    script.presses.push_back({pass, std::move(*key)});
  }
  std::stable_sort(script.presses.begin(), script.presses.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.pass < b.pass; });
  return script;
}

std::vector<std::string> splitSpeedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      lines.push_back(std::move(current));
      current.clear();
    } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      lines.push_back(std::move(current));
      current.clear();
      ++i;
    } else {
      current.push_back(text[i]);
    }
  }
  lines.push_back(std::move(current));
  return lines;
}

std::string joinSpeedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += (i == 0 ? "" : "\\n") + lines[i];
  }
  return text;
}

}  // namespace duomaze
