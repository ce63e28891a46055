#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace duomaze::load {

struct LoadSettings {
  // The server: the only address the program ever connects to.
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;
  bool tls = false;
  int rooms = 1;
  // Rooms opened a second until all are open.
  int roomsPerSecond = 200;
  // How long the rooms play once the last one was opened.
  std::chrono::seconds duration{30};
  // Every room's two connections from a loopback address of their own, from 127.1.0.1 on, so
  // that the server's limits per address count one room; only when the server is on loopback.
  bool spreadSources = true;
  // Each room leaves after this long and a new one opens in its place (0: rooms live as long
  // as the run), so that a long run sees rooms come and go as a server in use does.
  std::chrono::seconds roomLife{0};
  // A progress line this often (0: none).
  std::chrono::seconds reportEvery{0};
};

// Opens the rooms, plays them for the duration, has every seat 1 leave and writes the counts:
// one `key=value` line per figure. The exit status: 0 when every room started and none ended
// by itself, else 1.
int runLoad(const LoadSettings& settings, std::ostream& report);

}  // namespace duomaze::load
