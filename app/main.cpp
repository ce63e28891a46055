// duomaze: the game in one window. The start-up prompt, the game and the closing screen all
// show there; the closing screen stays until a key, a click or the close button.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "game/GameObserver.h"
#include "game/RunGame.h"
#include "hosts/posix/EndSignals.h"
#include "hosts/sdl/SdlHost.h"
#include "input/KeysConfig.h"
#include "record/KeyRecorder.h"
#include "record/KeyScript.h"
#include "record/TraceWriter.h"
#include "screen/Services.h"

namespace {

using namespace duomaze;

constexpr int kUnusableArguments = 2;
constexpr int kNoWindow = 1;
// A signal ends the program with the status a shell gives a process the signal ended.
constexpr int kSignalStatusBase = 128;

void reportFailure(const std::string& what) {
  std::cerr << "duomaze: " << what << '\n';
}

// Notes whether the program ends through a run-time error, whose key wait ends it already.
class EndWatcher final : public GameObserver {
 public:
  void runtimeErrorRaised(int /*code*/) override { errorRaised = true; }
  bool errorRaised = false;
};

// Opens a file the game writes as it runs; nullopt and a reported line when it cannot.
std::optional<std::ofstream> openOutput(const char* option,
                                        const std::optional<std::filesystem::path>& path) {
  std::ofstream file;
  if (path) {
    file.open(*path, std::ios::binary);
    if (!file) {
      reportFailure(std::string(option) + ": cannot create " + path->string());
      return std::nullopt;
    }
  }
  return file;
}

// The preset with keys.conf over it; the file's complaints go to standard error.
KeyBindings loadKeysInForce(const AppOptions& options) {
  const LoadedKeys loaded =
      loadKeys(keyPreset(options.keysPreset).value(),
               keysConfigPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
  for (const std::string& warning : loaded.warnings) {
    std::cerr << warning << '\n';
  }
  return loaded.bindings;
}

int play(const AppOptions& options) {
  std::optional<std::ofstream> recordFile = openOutput("--record", options.record);
  std::optional<std::ofstream> traceFile = openOutput("--trace", options.trace);
  if (!recordFile || !traceFile) {
    return kUnusableArguments;
  }
  SdlHostOptions desktop;
  desktop.console = options.consoleInWindow ? ConsolePlace::Window : ConsolePlace::Terminal;
  desktop.fullScreen = options.fullScreen;
  desktop.keys = loadKeysInForce(options);
  if (options.speed) {
    desktop.typedAhead = splitSpeedLines(*options.speed);
  }
  const std::unique_ptr<SdlHost> host = makeSdlHost(std::move(desktop));
  Services services(*host, chooseGameFolder(options));

  EndWatcher endWatcher;
  std::vector<GameObserver*> observers{&endWatcher};
  std::optional<TraceWriter> trace;
  if (options.trace) {
    observers.push_back(&trace.emplace(*traceFile));
  }
  std::optional<KeyRecorder> recorder;
  if (options.record) {
    observers.push_back(&recorder.emplace(*recordFile, [&host] { return host->typedLines(); }));
  }
  ObserverGroup observer(std::move(observers));

  const int status = runProgram(services, observer);
  if (!options.exitAtOnce && !endWatcher.errorRaised) {
    host->keepClosingScreen();
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedAppCommandLine parsed = parseAppCommandLine(argc, argv);
  if (!parsed.printText.empty()) {
    std::cout << parsed.printText;
    return 0;
  }
  if (!parsed.options) {
    reportFailure(parsed.error);
    return kUnusableArguments;
  }
  if (parsed.options->printKeys) {
    std::cout << formatKeysConfig(loadKeysInForce(*parsed.options));
    return 0;
  }
  const EndSignals endSignals;
  try {
    return play(*parsed.options);
  } catch (const SignalEnd& end) {
    return kSignalStatusBase + end.signal;
  } catch (const DisplayError& error) {
    reportFailure(error.what());
  } catch (const std::exception& error) {
    reportFailure(std::string("internal error: ") + error.what());
  }
  return kNoWindow;
}
