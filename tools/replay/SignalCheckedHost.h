#pragma once

#include "host/Host.h"
#include "hosts/posix/EndSignals.h"

namespace duomaze {

// A host around another that ends the run (SignalEnd) once SIGINT, SIGTERM or SIGHUP has
// arrived, at its next look at the events or the delay. An online seat waits for the server
// there, so that a signal ends it within a display frame, leaving the room on the way out.
// Everything else is the inner host's.
class SignalCheckedHost final : public Host {
 public:
  explicit SignalCheckedHost(Host& inner) : inner_(inner) {}

  void writeConsole(std::string_view cp437) override { inner_.writeConsole(cp437); }
  std::optional<std::string> readConsoleLine() override { return inner_.readConsoleLine(); }
  void waitForAnyKey() override { inner_.waitForAnyKey(); }
  [[nodiscard]] bool consoleRedirected() const override { return inner_.consoleRedirected(); }
  void writeErrorStream(std::string_view utf8) override { inner_.writeErrorStream(utf8); }
  void showGraphics(const IndexedFrame& frame) override { inner_.showGraphics(frame); }
  void showStartupConsole() override { inner_.showStartupConsole(); }
  void pumpEvents(KeySink& keys) override {
    throwIfSignalled();
    inner_.pumpEvents(keys);
  }
  void spendDelaySteps(std::uint64_t steps, KeySink& keys) override {
    throwIfSignalled();
    inner_.spendDelaySteps(steps, keys);
  }
  void showStatus(std::string_view utf8) override { inner_.showStatus(utf8); }
  void keepClosingScreen() override { inner_.keepClosingScreen(); }

 private:
  Host& inner_;
};

}  // namespace duomaze
