#include "screen/ProgramEnd.h"

#include <cstdint>

#include "screen/TextOutput.h"
#include "textmode/Cp437.h"

namespace duomaze {

namespace {

// The short pause before the key wait: a quarter second at the 100 ns a counting step lasts on
// the window host. Keys that arrive during it (one held or repeating when the error came) are
// emptied from the buffer with the rest, so that only a fresh press ends the wait.
constexpr std::uint64_t kPauseBeforeKeyWait = 2'500'000;

}  // namespace

void endProgram(Services& services) {
  services.files.closeAll();
  if (services.screen.modeChangedSinceStartup) {
    services.host.showStartupConsole();
    services.screen.mode = ScreenMode::StartupText;
    services.screen.textGrid = textGridOf(ScreenMode::StartupText);
    services.screen.cursor = {};
    services.screen.modeChangedSinceStartup = false;
  }
  throw ProgramEnd{0};
}

void reportRuntimeError(Services& services, const RuntimeError& error) {
  const std::string text = errorMessage(error.code()) + errorLocationSuffix(error.code());
  endLine(services);
  printItem(services, text, PrintSeparator::EndLine);
  services.host.writeErrorStream(cp437ToUtf8(text) + "\n");
  // The German message is the game's; the English line after it is for whoever has to find
  // the file, and shows on standard error only.
  if (!error.detail().empty()) {
    services.host.writeErrorStream("duomaze: " + error.detail() + "\n");
  }
  if (!services.host.consoleRedirected()) {
    endLine(services);
    printItem(services,
              "Beliebige Taste zum Fortsetzen dr\x81"
              "cken",
              PrintSeparator::Adjacent);
    services.host.spendDelaySteps(kPauseBeforeKeyWait, services.keyboard);
    services.keyboard.clear();
    services.host.waitForAnyKey();
    endLine(services);
  }
  endProgram(services);
}

}  // namespace duomaze
