/*
 * Reads the key file's text into bindings, writes bindings back in that format, and finds and
 * loads the file. loadKeys hands the file's text to applyKeysConfig, which cuts it into lines,
 * strips comments and passes each line to parseLine; parseLine splits the key list with
 * splitKeyNames and looks up each name. Every usable line is collected before any binding changes:
 * the actions of all lines are unbound first, then keys are bound line by line, with a warning
 * where a key changes action. WarningList caps the warnings that come back.
 */
#include "input/KeysConfig.h"

#include <array>
#include <iterator>
#include <map>

#include "fileio/ReadInputFile.h"
#include "input/KeyTranslator.h"

namespace duomaze {
namespace {

// A carriage return is a blank too, for files written with Windows line ends.
constexpr std::string_view kBlanks = " \t\r";

// Text that is all blanks gives an empty view; " up\r" gives "up".
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// File text shown back in a warning: control bytes could drive the terminal, and a long
// stretch of junk helps nobody.
std::string quoted(std::string_view text) {
  // Shows at most the first 40 bytes, with control bytes and DEL as '?'.
  constexpr std::size_t kLongest = 40;
  std::string shown = "\"";
  for (const char c : text.substr(0, kLongest)) {
    const auto byte = static_cast<unsigned char>(c);
    shown.push_back(byte < 0x20 || byte == 0x7F ? '?' : c);
  }
  if (text.size() > kLongest) {
    shown += "...";
  }
  return shown + "\"";
}

// A file of junk would otherwise bury the terminal in warnings (one a line): the first ones
// show what is wrong, a count says how much more is.
class WarningList {
 public:
  void add(std::string warning) {
    if (shown_.size() < kKeysConfigWarningsShown) {
      shown_.push_back(std::move(warning));
    } else {
      ++notShown_;
    }
  }

  // Consumes the list: with 23 warnings, 20 are kept and a last line reads "3 more warnings not
  // shown"; with 21, it reads "1 more warning".
  std::vector<std::string> take() && {
    if (notShown_ > 0) {
      shown_.push_back("keys.conf: " + std::to_string(notShown_) + " more warning" +
                       (notShown_ == 1 ? "" : "s") + " not shown");
    }
    return std::move(shown_);
  }

 private:
  std::vector<std::string> shown_;
  std::size_t notShown_ = 0;
};

struct ParsedLine {
  int number = 0;
  Action action{};
  std::vector<KeyCode> keys;
};

struct KeyNameList {
  std::vector<std::string_view> names;
  std::string error;
};

// Splits `KEY, KEY, ...` into names. The comma separates names and is a key's name too, so a
// name starting with a comma is that one character.
KeyNameList splitKeyNames(std::string_view list) {
  // "Up, ,, w" gives Up, "," and w. "a,,b" is rejected, because the second comma is the key ","
  // and "b" follows it with no separator. A trailing comma is an error; an empty list gives no
  // names.
  KeyNameList split;
  list = trimmed(list);
  while (!list.empty()) {
    std::string_view name;
    if (list.front() == ',') {
      name = list.substr(0, 1);
      list = trimmed(list.substr(1));
      if (!list.empty() && list.front() != ',') {
        split.error = "expected a comma after the key \",\"";
        return split;
      }
    } else {
      const std::size_t comma = list.find(',');
      name = trimmed(list.substr(0, comma));
      // Leaves the separator at the front of `list` for the step below.
      list.remove_prefix(comma == std::string_view::npos ? list.size() : comma);
    }
    split.names.push_back(name);
    if (list.empty()) {
      break;
    }
    // `list` starts with the separator; another name must follow it.
    list = trimmed(list.substr(1));
    if (list.empty()) {
      split.error = "a key name is missing after the last comma";
      return split;
    }
  }
  return split;
}

// One line without its comment; empty with the warning written when it is unusable.
std::optional<ParsedLine> parseLine(std::string_view line, int number, std::string& warning) {
  const std::string prefix = "keys.conf:" + std::to_string(number) + ": ";
  // Only the first '=' splits the line, so the key list may name the "=" key.
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    warning = prefix + "expected ACTION = KEY[, KEY...], found " + quoted(line);
    return std::nullopt;
  }
  const std::string_view actionText = trimmed(line.substr(0, equals));
  const std::optional<Action> action = actionNamed(actionText);
  if (!action) {
    warning = prefix + "unknown action " + quoted(actionText) +
              " (actions: p1-up, p1-down, p1-left, p1-right, p1-up-left, p1-up-right, "
              "p1-down-left, p1-down-right, the same with p2-, and give-up)";
    return std::nullopt;
  }
  const KeyNameList list = splitKeyNames(line.substr(equals + 1));
  if (!list.error.empty()) {
    warning = prefix + list.error;
    return std::nullopt;
  }
  ParsedLine parsed{number, *action, {}};
  for (const std::string_view name : list.names) {
    const std::optional<KeyCode> key = keyNamed(name);
    if (!key) {
      warning = prefix + ("unknown key name " + quoted(name) +
                          " (names as SDL gives them: U, \",\", Up, Keypad 8, "
                          "Escape, Space, F5, Right Ctrl)");
      return std::nullopt;
    }
    // keyDown returns before the bindings for F12, so a binding to it could never act.
    if (*key == usageKey(usb::kF12)) {
      warning = prefix + "F12 is the window's screenshot key and cannot be bound";
      return std::nullopt;
    }
    parsed.keys.push_back(*key);
  }
  return parsed;
}

}  // namespace

std::vector<std::string> applyKeysConfig(std::string_view text, KeyBindings& bindings) {
  WarningList warnings;
  std::vector<ParsedLine> lines;
  int number = 0;
  // `number == 0` runs the body once for empty text. Text ending in a newline stops after its last
  // line, since nothing is left.
  while (!text.empty() || number == 0) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // A '#' anywhere starts a comment, even after the '='.
    line = trimmed(line.substr(0, line.find('#')));
    if (line.empty()) {
      continue;
    }
    std::string warning;
    if (std::optional<ParsedLine> parsed = parseLine(line, number, warning)) {
      lines.push_back(std::move(*parsed));
    } else {
      warnings.add(std::move(warning));
    }
  }

  // Unbinding every named action before binding any is what makes several lines of one action add
  // up, and what leaves an action whose line lists no key with none.
  for (const ParsedLine& line : lines) {
    bindings.unbindAction(line.action);
  }
  // Where each key got its action: a line number, or 0 for the preset.
  std::map<KeyCode, int> boundOnLine;
  for (const ParsedLine& line : lines) {
    for (const KeyCode key : line.keys) {
      const std::optional<Action> earlier = bindings.actionOf(key);
      // Only a change of action warns; a key listed twice for one action is silent.
      if (earlier && *earlier != line.action) {
        // operator[] gives 0 for a key that no line has bound yet, so the warning names the
        // preset.
        const int earlierLine = boundOnLine[key];
        warnings.add("keys.conf:" + std::to_string(line.number) + ": " + keyName(key) +
                     " was bound to " + std::string(actionName(*earlier)) +
                     (earlierLine == 0 ? std::string(" by the preset")
                                       : " on line " + std::to_string(earlierLine)) +
                     "; this later line wins");
      }
      bindings.bind(key, line.action);
      boundOnLine[key] = line.number;
    }
  }
  return std::move(warnings).take();
}

std::string formatKeysConfig(const KeyBindings& bindings) {
  std::string text =
      "# duomaze keys: ACTION = KEY[, KEY...], key names as SDL gives them.\n"
      "# Save as $XDG_CONFIG_HOME/duomaze/keys.conf (~/.config/duomaze/keys.conf) and edit.\n"
      "# A line replaces its action's keys; an action without a line keeps the preset's.\n";
  for (const Action action : allActions()) {
    text += actionName(action);
    text += " =";
    const char* separator = " ";
    // An action without keys is written as "name =", which applyKeysConfig reads as leaving that
    // action with none.
    for (const KeyCode key : bindings.keysOf(action)) {
      text += separator;
      text += keyName(key);
      separator = ", ";
    }
    text += '\n';
  }
  return text;
}

std::optional<std::filesystem::path> keysConfigPath(const char* xdgConfigHome, const char* home) {
  // An empty XDG_CONFIG_HOME is not absolute either, so it too falls back to HOME.
  if (xdgConfigHome != nullptr && std::filesystem::path(xdgConfigHome).is_absolute()) {
    return std::filesystem::path(xdgConfigHome) / "duomaze" / "keys.conf";
  }
  if (home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".config" / "duomaze" / "keys.conf";
  }
  return std::nullopt;
}

LoadedKeys loadKeys(const KeyBindings& preset, const std::optional<std::filesystem::path>& path) {
  // Starts from a copy of the preset, which is what each early return gives back.
  LoadedKeys loaded{preset, {}};
  if (!path) {
    return loaded;
  }
  const InputFileText file = readInputFile(*path, kKeysConfigMaxBytes, ByteOrderMark::Skip);
  if (file.failure == InputFileFailure::Missing) {
    return loaded;
  }
  if (file.failure != InputFileFailure::None) {
    loaded.warnings.push_back("keys.conf: cannot read " + path->string() + ": " + file.error +
                              "; the keys stay as the preset has them");
    return loaded;
  }
  loaded.warnings = applyKeysConfig(file.text, loaded.bindings);
  return loaded;
}

}  // namespace duomaze
