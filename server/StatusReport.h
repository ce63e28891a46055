#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "LatenessHistogram.h"
#include "net/Lobby.h"

namespace duomaze {

// What the operator's pages show, taken at one moment.
struct ServerFigures {
  LobbyStatistics lobby;
  // Every WebSocket connection open at /play, seated or not.
  std::size_t connections = 0;
  std::chrono::seconds uptime{0};
  LatenessHistogram lateness;
};

// /status: one JSON object, for people and simple checks.
[[nodiscard]] std::string statusJson(const ServerFigures& figures);
// /metrics: the Prometheus text format, version 0.0.4.
[[nodiscard]] std::string metricsText(const ServerFigures& figures);

}  // namespace duomaze
