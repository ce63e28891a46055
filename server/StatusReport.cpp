/*
 * Renders one ServerFigures snapshot for the operator's pages: a single-line JSON object for
 * /status, and Prometheus text for /metrics. The metrics text holds gauges, counters, one refusal
 * counter per reason, and a histogram of timer lateness. Small helpers format seconds with six
 * decimals, escape label values, and write the HELP, TYPE and sample lines of a metric with one
 * unlabelled value.
 */
#include "StatusReport.h"

#include <array>
#include <cstdio>

namespace duomaze {

namespace {

// Seconds with enough digits for a microsecond, in the C locale's notation.
std::string seconds(double value) {
  std::array<char, 32> text{};
  // "%.6f" always prints six decimals; for example, 2500 µs as 0.0025 becomes "0.002500".
  const int length = std::snprintf(text.data(), text.size(), "%.6f", value);
  return std::string(text.data(), static_cast<std::size_t>(length));
}

std::string seconds(std::chrono::nanoseconds value) {
  // duration<double> counts seconds, so 1,500,000 ns becomes 0.0015 and prints as "0.001500".
  return seconds(std::chrono::duration<double>(value).count());
}

// A label's value: the refusal kinds are the server's own words, but a quote or a backslash
// would still break the line.
std::string labelValue(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    // Backslash and double quote each get a backslash in front, so a"b becomes a\"b. A newline
    // becomes a space instead, keeping the sample on one line.
    if (c == '\\' || c == '"') {
      escaped += '\\';
    }
    escaped += c == '\n' ? ' ' : c;
  }
  return escaped;
}

void addMetric(std::string& text, const std::string& name, const std::string& type,
               const std::string& help, const std::string& value) {
  // One metric takes three lines: HELP, TYPE, then the name and its value, each ending in a
  // newline.
  text += "# HELP " + name + " " + help + "\n# TYPE " + name + " " + type + "\n" + name + " " +
          value + "\n";
}

}  // namespace

std::string statusJson(const ServerFigures& figures) {
  // Every value is a number from to_string, so no JSON escaping is needed; uptime is in whole
  // seconds.
  return R"({"rooms":)" + std::to_string(figures.lobby.rooms) + R"(,"players":)" +
         std::to_string(figures.lobby.players) + R"(,"watchers":)" +
         std::to_string(figures.lobby.watchers) + R"(,"connections":)" +
         std::to_string(figures.connections) + R"(,"uptime_seconds":)" +
         std::to_string(figures.uptime.count()) + "}\n";
}

std::string metricsText(const ServerFigures& figures) {
  std::string text;
  addMetric(text, "duomaze_rooms", "gauge", "Rooms open: waiting, playing or paused.",
            std::to_string(figures.lobby.rooms));
  addMetric(text, "duomaze_players", "gauge", "Connections that hold a seat.",
            std::to_string(figures.lobby.players));
  addMetric(text, "duomaze_watchers", "gauge", "Connections that watch a room.",
            std::to_string(figures.lobby.watchers));
  addMetric(text, "duomaze_connections", "gauge", "WebSocket connections open at /play.",
            std::to_string(figures.connections));
  addMetric(text, "duomaze_uptime_seconds", "gauge", "Seconds since the server started.",
            std::to_string(figures.uptime.count()));
  addMetric(text, "duomaze_passes_closed_total", "counter", "Passes closed in every room.",
            std::to_string(figures.lobby.passesClosed));
  addMetric(text, "duomaze_presses_filed_total", "counter", "Key presses filed into a pass.",
            std::to_string(figures.lobby.pressesFiled));
  // The refusal family is written by hand because it has one labelled sample per reason, which
  // addMetric cannot produce.
  text +=
      "# HELP duomaze_refusals_total Clients refused a seat, by kind.\n"
      "# TYPE duomaze_refusals_total counter\n";
  // With no refusals recorded, the family has only its HELP and TYPE lines.
  for (const auto& [kind, count] : figures.lobby.refusals) {
    text += "duomaze_refusals_total{reason=\"" + labelValue(kind) + "\"} " + std::to_string(count) +
            "\n";
  }

  const LatenessHistogram& lateness = figures.lateness;
  const std::string name = "duomaze_timer_lateness_seconds";
  text += "# HELP " + name +
          " From a room's deadline (a pass to close) until its pass was queued to the seats.\n"
          "# TYPE " +
          name + " histogram\n";
  // Prometheus buckets are cumulative, so `within` adds up each bucket's own count: counts 3, 5
  // and 2 give 3, 8 and 10. Each bound in microseconds is divided by 1e6, so 1000 prints as
  // le="0.001000".
  std::uint64_t within = 0;
  for (std::size_t i = 0; i < LatenessHistogram::kBoundsMicroseconds.size(); ++i) {
    within += lateness.buckets().at(i);
    text += name + "_bucket{le=\"" +
            seconds(static_cast<double>(LatenessHistogram::kBoundsMicroseconds.at(i)) / 1e6) +
            "\"} " + std::to_string(within) + "\n";
  }
  // The +Inf bucket equals the total count, which also covers samples above the last bound.
  text += name + "_bucket{le=\"+Inf\"} " + std::to_string(lateness.count()) + "\n";
  text += name + "_sum " + seconds(lateness.sum()) + "\n";
  text += name + "_count " + std::to_string(lateness.count()) + "\n";
  // The histogram only reports samples per bound, so the largest lateness is exported as a
  // separate gauge.
  addMetric(text, "duomaze_timer_lateness_max_seconds", "gauge",
            "The latest a room's deadline was served since the server started.",
            seconds(lateness.largest()));
  return text;
}

}  // namespace duomaze
