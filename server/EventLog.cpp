/*
 * Builds a log line by splitting the time into whole seconds and leftover milliseconds, turning
 * the seconds into UTC calendar fields, and putting an ISO 8601 stamp before the event.
 */
#include "EventLog.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace duomaze {

std::string timestampedLine(std::chrono::system_clock::time_point when, std::string_view event) {
  const auto sinceEpoch = when.time_since_epoch();
  // Flooring keeps times before the epoch right: -0.2 s gives -1 s and 800 ms, never a negative
  // millisecond field.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count();
  const auto whole = static_cast<std::time_t>(seconds.count());
  std::tm parts{};
  gmtime_r(&whole, &parts);
  std::array<char, 64> stamp{};
  std::snprintf(stamp.data(), stamp.size(), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ",
                parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                parts.tm_sec, static_cast<int>(milliseconds));
  std::string line = stamp.data();
  line += ' ';
  line += event;
  return line;
}

}  // namespace duomaze
