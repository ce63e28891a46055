// duomaze-load: rooms of two bots each against one duomaze-server, for its measurements. Every
// figure it prints is a `key=value` line on standard output; the server's own figures (the
// lateness of its pass clock) are on its /metrics page.
#include <CLI/CLI.hpp>
#include <charconv>
#include <iostream>
#include <string>

#include "LoadRun.h"

// Reads the command line with CLI11 (CLI11_PARSE returns from main on bad options or help), fills
// LoadSettings and passes the run to runLoad, whose status becomes the exit status; a malformed
// --server gives 2. The address splits at its last colon, so an IPv6 host keeps its own colons:
// "[::1]:8080" gives colon 5, port 8080 and, with the brackets stripped, host "::1". The port must
// fill the rest of the text exactly and lie from 1 to 65535; "host:" parses nothing and leaves
// port 0, so it fails. Sources are spread only for a host written as 127.x and without
// --same-source.
int main(int argc, char** argv) {
  using duomaze::load::LoadSettings;
  CLI::App app{
      "duomaze-load: opens rooms of two bots each on one duomaze-server; each bot presses about "
      "4 keys a second and answers every pass (10 a second) with a hash, as a game does. It "
      "connects to the address given and nowhere else."};
  app.name("duomaze-load");
  LoadSettings settings;
  std::string server;
  int seconds = 30;
  int reportEvery = 0;
  bool sameSource = false;
  app.add_option("--server", server, "the server's address and port, such as 127.0.0.1:8080")
      ->type_name("HOST:PORT")
      ->required();
  app.add_flag("--tls", settings.tls, "connect over TLS (any certificate is taken)");
  app.add_option("--rooms", settings.rooms, "how many rooms (1 to 20000)")
      ->check(CLI::Range(1, 20000));
  app.add_option("--rooms-per-second", settings.roomsPerSecond, "how fast the rooms open")
      ->check(CLI::Range(1, 10000));
  app.add_option("--seconds", seconds, "how long the rooms play once all are open (1 to 86400)")
      ->check(CLI::Range(1, 86400));
  int roomLife = 0;
  app.add_option("--room-seconds", roomLife,
                 "each room leaves after this long and a new one takes its place (0: never)")
      ->check(CLI::Range(0, 86400));
  app.add_option("--report-every", reportEvery, "a progress line every this many seconds")
      ->check(CLI::Range(0, 86400));
  app.add_flag("--same-source", sameSource,
               "connect from the system's choice of address, not 127.1.x.y per room");
  CLI11_PARSE(app, argc, argv);

  const std::size_t colon = server.rfind(':');
  int port = 0;
  const char* const portEnd = server.data() + server.size();
  if (colon == std::string::npos || colon == 0 ||
      std::from_chars(server.data() + colon + 1, portEnd, port).ptr != portEnd || port <= 0 ||
      port > 65535) {
    std::cerr << "duomaze-load: --server wants HOST:PORT, not " << server << '\n';
    return 2;
  }
  settings.host = server.substr(0, colon);
  if (settings.host.size() > 2 && settings.host.front() == '[') {
    settings.host = settings.host.substr(1, settings.host.size() - 2);
  }
  settings.port = static_cast<std::uint16_t>(port);
  settings.duration = std::chrono::seconds(seconds);
  settings.reportEvery = std::chrono::seconds(reportEvery);
  settings.roomLife = std::chrono::seconds(roomLife);
  // Other sources of 127/8 reach only a server on loopback IPv4.
  settings.spreadSources = !sameSource && settings.host.rfind("127.", 0) == 0;
  return duomaze::load::runLoad(settings, std::cout);
}
