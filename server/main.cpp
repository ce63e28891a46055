// duomaze-server: the rooms of online games. It relays key presses and keeps each room's pass
// clock; the games themselves run on the players' machines.
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "EventLog.h"
#include "KeyLogFiles.h"
#include "ServerCommandLine.h"
#include "WebSocketServer.h"
#include "fileio/SystemReason.h"
#include "net/Lobby.h"

namespace {

using namespace duomaze;

constexpr int kUnusableArguments = 2;
constexpr int kCannotServe = 1;

// Room codes and seat tokens: a blocking read of the kernel's random source, which only waits
// while it is not yet seeded at boot.
std::array<std::uint8_t, 16> systemRandomBytes() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      throw std::runtime_error("the system's random source failed: " + systemReason(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  return bytes;
}

// One line on standard error, with the time, written out at once.
void logLine(std::string_view event) {
  std::cerr << timestampedLine(std::chrono::system_clock::now(), event) << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedServerCommandLine parsed = parseServerCommandLine(argc, argv);
  if (!parsed.printText.empty()) {
    std::cout << parsed.printText;
    return 0;
  }
  if (!parsed.options) {
    std::cerr << "duomaze-server: " << parsed.error << '\n';
    return kUnusableArguments;
  }
  const ServerOptions& options = *parsed.options;

  LobbySettings settings;
  settings.randomBytes = systemRandomBytes;
  settings.limits = options.limits;
  settings.codePrefix = options.codePrefix;
  if (options.recordDir) {
    settings.openKeyLog = [folder = *options.recordDir](std::string_view roomCode) {
      return openKeyLogFile(folder, roomCode, [](const std::string& problem) { logLine(problem); });
    };
  }
  Lobby lobby(std::move(settings));
  WebSocketServer server(
      {options.listen, options.web, options.tlsCert, options.tlsKey, options.statusFrom}, lobby,
      logLine);
  std::string why;
  const auto port = server.listen(&why);
  if (!port) {
    std::cerr << "duomaze-server: " << why << '\n';
    return kCannotServe;
  }
  std::cout << "listening on " << (options.tlsCert ? "https" : "http") << "://"
            << urlAuthority(options.listen, *port) << "/" << std::endl;
  server.run();
  logLine("stopped");
  return 0;
}
