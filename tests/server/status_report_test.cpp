// The operator's pages as text: the JSON of /status and the Prometheus lines of /metrics, with
// the lateness histogram's buckets cumulative as Prometheus reads them.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "StatusReport.h"

namespace duomaze {
namespace {

using namespace std::chrono_literals;

// The value of the one sample line of a series (name and labels exactly as written).
std::string sample(const std::string& text, const std::string& series) {
  const std::string start = "\n" + series + " ";
  const std::size_t at = text.find(start);
  if (at == std::string::npos) {
    return "missing";
  }
  const std::size_t from = at + start.size();
  return text.substr(from, text.find('\n', from) - from);
}

ServerFigures someFigures() {
  ServerFigures figures;
  figures.lobby.rooms = 3;
  figures.lobby.players = 5;
  figures.lobby.watchers = 4;
  figures.lobby.passesClosed = 1234;
  figures.lobby.pressesFiled = 56;
  figures.lobby.refusals = {{"no room CODE", 7}, {"room CODE is full", 2}};
  figures.connections = 6;
  figures.uptime = 3723s;
  return figures;
}

TEST(StatusReport, StatusIsOneJsonObjectOfTheCounts) {
  EXPECT_EQ(statusJson(someFigures()),
            "{\"rooms\":3,\"players\":5,\"watchers\":4,\"connections\":6,\"uptime_seconds\":3723}"
            "\n");
}

TEST(StatusReport, MetricsGiveEveryCountWithItsType) {
  const std::string text = "\n" + metricsText(someFigures());
  EXPECT_EQ(sample(text, "duomaze_rooms"), "3");
  EXPECT_EQ(sample(text, "duomaze_players"), "5");
  EXPECT_EQ(sample(text, "duomaze_watchers"), "4");
  EXPECT_EQ(sample(text, "duomaze_connections"), "6");
  EXPECT_EQ(sample(text, "duomaze_uptime_seconds"), "3723");
  EXPECT_EQ(sample(text, "duomaze_passes_closed_total"), "1234");
  EXPECT_EQ(sample(text, "duomaze_presses_filed_total"), "56");
  EXPECT_EQ(sample(text, "duomaze_refusals_total{reason=\"no room CODE\"}"), "7");
  EXPECT_EQ(sample(text, "duomaze_refusals_total{reason=\"room CODE is full\"}"), "2");
  EXPECT_NE(text.find("# TYPE duomaze_passes_closed_total counter\n"), std::string::npos);
  EXPECT_NE(text.find("# TYPE duomaze_timer_lateness_seconds histogram\n"), std::string::npos);
  // Every line is a comment or one sample: a name, optional labels, a number.
  const std::regex line(R"((# (HELP|TYPE) \w+ .+)|(\w+(\{\w+="[^"]*"\})? [0-9.]+))");
  std::size_t from = 1;
  while (from < text.size()) {
    const std::size_t end = text.find('\n', from);
    const std::string one = text.substr(from, end - from);
    EXPECT_TRUE(std::regex_match(one, line)) << one;
    from = end + 1;
  }
}

TEST(StatusReport, LatenessBucketsAreCumulativeWithTheLargestAndTheSum) {
  ServerFigures figures;
  const std::vector<std::chrono::nanoseconds> latenesses{-5us, 0us,  80us,    100us, 101us,
                                                         9ms,  10ms, 10001us, 3s};
  for (const auto lateness : latenesses) {
    figures.lateness.record(lateness);
  }
  const std::string text = "\n" + metricsText(figures);
  const std::string name = "duomaze_timer_lateness_seconds";
  // Early and on time count as none; a bound takes what equals it.
  EXPECT_EQ(sample(text, name + "_bucket{le=\"0.000100\"}"), "4");
  EXPECT_EQ(sample(text, name + "_bucket{le=\"0.000250\"}"), "5");
  EXPECT_EQ(sample(text, name + "_bucket{le=\"0.007500\"}"), "5");
  EXPECT_EQ(sample(text, name + "_bucket{le=\"0.010000\"}"), "7");
  EXPECT_EQ(sample(text, name + "_bucket{le=\"0.015000\"}"), "8");
  EXPECT_EQ(sample(text, name + "_bucket{le=\"1.000000\"}"), "8");
  EXPECT_EQ(sample(text, name + "_bucket{le=\"+Inf\"}"), "9");
  EXPECT_EQ(sample(text, name + "_count"), "9");
  EXPECT_EQ(sample(text, name + "_sum"), "3.029282");
  EXPECT_EQ(sample(text, "duomaze_timer_lateness_max_seconds"), "3.000000");
}

}  // namespace
}  // namespace duomaze
