/*
 * Builds the title bar texts. levelTitle cuts a level path to its file name and shows a numbered
 * level file as its number. noticeTitle and sessionTitle put their words after kWindowTitle.
 * sessionTitle places the session words right after the program's name, so every later title keeps
 * them.
 */
#include "hosts/shared/WindowTitles.h"

#include <algorithm>
#include <cctype>

namespace duomaze {
namespace {

// ASCII only and independent of the locale, unlike the functions of <cctype>.
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::string levelTitle(std::string_view levelFile) {
  const std::string base(kWindowTitle);
  // Only '/' counts as a separator.
  const std::size_t slash = levelFile.find_last_of('/');
  const std::string_view name =
      slash == std::string_view::npos ? levelFile : levelFile.substr(slash + 1);
  constexpr std::string_view kPrefix = "lvl";
  constexpr std::string_view kSuffix = ".dat";
  // Strictly longer, so "lvl.dat" with no digits is shown by its name.
  if (name.size() > kPrefix.size() + kSuffix.size() &&
      equalsIgnoringCase(name.substr(0, kPrefix.size()), kPrefix) &&
      equalsIgnoringCase(name.substr(name.size() - kSuffix.size()), kSuffix)) {
    const std::string_view digits =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    // At most four digits keeps stoi well within int, and leading zeros go: "LVL03.DAT" gives
    // "duomaze - level 3".
    if (digits.size() <= 4 && std::all_of(digits.begin(), digits.end(), isDigit)) {
      return base + " - level " + std::to_string(std::stoi(std::string(digits)));
    }
  }
  // A path ending in '/' leaves an empty name, so the whole path is shown.
  return base + " - " + std::string(name.empty() ? levelFile : name);
}

std::string noticeTitle(std::string_view first, std::size_t more) {
  std::string title = std::string(kWindowTitle) + " - " + std::string(first);
  if (more > 0) {
    title += " (and " + std::to_string(more) + " more on standard error)";
  }
  return title;
}

std::string sessionTitle(std::string_view title, std::string_view session) {
  if (session.empty()) {
    return std::string(title);
  }
  std::string titled(kWindowTitle);
  titled += " - ";
  titled += session;
  // "duomaze - level 2" with the session "room X" becomes "duomaze - room X - level 2"; any other
  // non-empty title follows after " - ".
  if (title.starts_with(kWindowTitle)) {
    titled += title.substr(kWindowTitle.size());
  } else if (!title.empty()) {
    titled += " - ";
    titled += title;
  }
  return titled;
}

}  // namespace duomaze
