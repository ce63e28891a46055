// duomaze: the game in one window. The start-up prompt, the game and the closing screen all
// show there; the closing screen stays until a key, a click or the close button.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "OnlineSession.h"
#include "fileio/OutputFile.h"
#include "fileio/OutputNames.h"
#include "game/GameObserver.h"
#include "game/RunGame.h"
#include "hosts/posix/EndSignals.h"
#include "hosts/sdl/SdlHost.h"
#include "hosts/shared/LastSpeed.h"
#include "hosts/terminal/TerminalHost.h"
#include "input/KeyNames.h"
#include "input/KeysConfig.h"
#include "net/OnlineGame.h"
#include "net/TraceDigest.h"
#include "record/KeyRecorder.h"
#include "record/KeyScript.h"
#include "record/OutputWatch.h"
#include "record/TraceWriter.h"
#include "screen/Services.h"
#include "textmode/Cp437.h"

namespace {

using namespace duomaze;

constexpr int kUnusableArguments = 2;
constexpr int kNoWindow = 1;
// The server refused the seat, or the room ended before the game did for another reason than
// the other player leaving.
constexpr int kRoomFailed = 1;
// A file named on the command line could not be written completely.
constexpr int kOutputLost = 4;
// A signal ends the program with the status a shell gives a process the signal ended.
constexpr int kSignalStatusBase = 128;

void reportFailure(const std::string& what) {
  std::cerr << "duomaze: " << what << '\n';
}

// Notes whether the program ends through a run-time error, whose key wait ends it already, or
// was stopped from outside: then nobody waits for the closing screen either.
class EndWatcher final : public GameObserver {
 public:
  void gameEnded(Outcome /*outcome*/) override { ended = true; }
  void runtimeErrorRaised(int /*code*/) override { errorRaised = true; }
  void runStopped(std::string_view /*why*/) override { stopped = true; }
  bool ended = false;
  bool errorRaised = false;
  bool stopped = false;
};

// The preset with keys.conf over it; the file's complaints go to standard error.
LoadedKeys loadKeysInForce(const AppOptions& options) {
  LoadedKeys loaded = loadKeys(keyPreset(options.keysPreset).value(),
                               keysConfigPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
  for (const std::string& warning : loaded.warnings) {
    std::cerr << warning << '\n';
  }
  return loaded;
}

// Tells the window which level is played, for its title.
class LevelTitle final : public GameObserver {
 public:
  explicit LevelTitle(ProgramHost& host) : host_(host) {}
  void levelStarted(const GameState& /*state*/, std::string_view levelFile) override {
    host_.levelStarted(cp437ToUtf8(levelFile));
  }

 private:
  ProgramHost& host_;
};

// The name a shell gives the signal, for the recording's last line.
std::string signalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return std::to_string(signal);
  }
}

// The files named on the command line, opened before anything else so that a name that cannot
// be written stops the program before the window opens. Nothing reaches the named files before
// the game has started (see OutputFile).
struct Outputs {
  std::optional<OutputFile> record;
  std::optional<OutputFile> trace;
  [[nodiscard]] std::vector<OutputFile*> files() {
    std::vector<OutputFile*> open;
    for (std::optional<OutputFile>* file : {&record, &trace}) {
      if (*file) {
        open.push_back(&**file);
      }
    }
    return open;
  }
};

// One line for outputs that cannot work together; empty when they can.
std::string checkOutputNames(const AppOptions& options) {
  std::vector<NamedOutput> named;
  if (options.record) {
    named.push_back({"--record", *options.record});
  }
  if (options.trace) {
    named.push_back({"--trace", *options.trace});
  }
  if (std::string shared = findSharedOutput(named); !shared.empty()) {
    return shared;
  }
  for (const NamedOutput& output : named) {
    if (output.path == "-" && options.terminal) {
      return output.option + " -: standard output is the terminal the game plays in (--terminal)";
    }
    if (output.path == "-" && !options.consoleInWindow) {
      return output.option + " -: standard output is the terminal console's (--console terminal)";
    }
  }
  return {};
}

std::unique_ptr<ProgramHost> openDesktop(const AppOptions& options,
                                         const std::filesystem::path& stateHere) {
  SdlHostOptions desktop;
  desktop.console = options.consoleInWindow ? ConsolePlace::Window : ConsolePlace::Terminal;
  desktop.fullScreen = options.fullScreen;
  desktop.integerScale = options.integerScale;
  LoadedKeys keys = loadKeysInForce(options);
  desktop.keys = std::move(keys.bindings);
  desktop.notices = std::move(keys.warnings);
  desktop.suggestedSpeed = readLastSpeed(stateHere).value_or(std::string(kFirstSpeed));
  desktop.pauseKey = keyNamed(options.pauseKey).value_or(desktop.pauseKey);
  // A recording or a trace is of one game: with them the closing screen ends the program. A
  // room is for one game too.
  desktop.offerPlayAgain = !options.record && !options.trace && !options.online;
  // Online, the pass clock is the server's and the room has no message that asks it to stand
  // still: a local hold would only let this end fall behind until the server paused the room
  // for both, naming the wrong cause. So the pause key and the loss of the keyboard leave an
  // online game running, as they leave the other player's.
  desktop.pauseAllowed = !options.online;
  if (options.online) {
    desktop.onlyPlayer = options.online->create ? 0 : 1;
  }
  if (options.speed) {
    desktop.typedAhead = splitSpeedLines(*options.speed);
  }
  return makeSdlHost(std::move(desktop));
}

// One run of the program on the host, from the prompt to the closing screen; online, from the
// room's start-up screen.
int playOnce(ProgramHost& host, const AppOptions& options, Outputs& outputs,
             const std::filesystem::path& stateHere) {
  const std::filesystem::path gameFolder = chooseGameFolder(options);
  std::optional<OnlineSession> online;
  if (options.online) {
    online.emplace(*options.online, gameFolder, host);
    const SeatStart start = online->waitForStart();
    if (start.kind == SeatStart::Kind::Left) {
      return 0;
    }
    if (start.kind == SeatStart::Kind::Refused) {
      host.writeConsole(start.why + "\n");
      reportFailure(start.why);
      if (!options.exitAtOnce) {
        host.waitForAnyKey();
      }
      return kRoomFailed;
    }
  }
  Services services(online ? online->host() : host, gameFolder);

  EndWatcher endWatcher;
  LevelTitle levelTitle(host);
  std::vector<GameObserver*> observers{&endWatcher, &levelTitle};
  // Online, the trace's digest goes to the server at the end; the trace file gets a copy.
  std::optional<TraceDigest> traceDigest;
  if (online) {
    traceDigest.emplace(outputs.trace ? &outputs.trace->stream() : nullptr);
  }
  std::optional<TraceWriter> trace;
  if (traceDigest) {
    observers.push_back(&trace.emplace(traceDigest->stream()));
    observers.push_back(&online->observer(services, *traceDigest));
  } else if (outputs.trace) {
    observers.push_back(&trace.emplace(outputs.trace->stream()));
  }
  std::optional<KeyRecorder> recorder;
  if (outputs.record) {
    // Online, the prompt's lines are the creator's on both seats, and the keys the game polls
    // are those of both players as the server filed them: the recording replays the room's game.
    std::function<std::vector<std::string>()> typedLines = [&host] { return host.typedLines(); };
    if (online) {
      typedLines = [&online] { return online->typedLines(); };
    }
    observers.push_back(&recorder.emplace(outputs.record->stream(), std::move(typedLines),
                                          options.level.value_or(kFirstLevel)));
  }
  // After the writers: it looks at what they wrote.
  OutputWatch outputWatch(outputs.files(), reportFailure);
  observers.push_back(&outputWatch);
  ObserverGroup observer(std::move(observers));

  int status = 0;
  try {
    status = runProgram(services, observer, options.level.value_or(kFirstLevel));
  } catch (const SignalEnd& end) {
    observer.runStopped("signal " + signalName(end.signal));
    outputWatch.finish();
    throw;
  } catch (const std::exception&) {
    observer.runStopped("failure");
    outputWatch.finish();
    throw;
  }
  const bool written = outputWatch.finish();
  std::string roomEnd;
  if (online) {
    roomEnd = online->finish(endWatcher.ended || endWatcher.errorRaised);
    if (!roomEnd.empty()) {
      reportFailure("the room ended: " + roomEnd);
    }
  }
  // The speed of a joined room was the creator's.
  if (const std::optional<std::string> speed = host.speedTaken();
      speed && (!options.online || options.online->create)) {
    // Only a convenience for the next run: a failure is worth a line, not the game's status.
    if (const std::string failed = writeLastSpeed(stateHere, *speed); !failed.empty()) {
      reportFailure("the speed is not kept for the next run: " + failed);
    }
  }
  if (!options.exitAtOnce && !endWatcher.errorRaised && (!endWatcher.stopped || !roomEnd.empty())) {
    host.keepClosingScreen();
  }
  if (!written) {
    return kOutputLost;
  }
  return roomEnd.empty() || partnerLeft(roomEnd) ? status : kRoomFailed;
}

// The game in the terminal: keys.conf and the window's options do not apply there; a terminal
// gives the game's own key strings.
std::unique_ptr<ProgramHost> openTerminal(const AppOptions& options) {
  TerminalHostOptions terminal;
  terminal.depth = colourDepthFor(std::getenv("COLORTERM"));
  if (options.speed) {
    terminal.typedAhead = splitSpeedLines(*options.speed);
  }
  return makeTerminalHost(std::move(terminal));
}

// Without a display to open a window on, a game started from a terminal plays in it.
bool noDisplayButTerminal() {
  const auto unset = [](const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr || *value == '\0';
  };
  return unset("DISPLAY") && unset("WAYLAND_DISPLAY") && ::isatty(STDIN_FILENO) == 1 &&
         ::isatty(STDOUT_FILENO) == 1;
}

int play(const AppOptions& options, Outputs& outputs) {
  const std::filesystem::path stateHere =
      stateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
  const std::unique_ptr<ProgramHost> host =
      options.terminal ? openTerminal(options) : openDesktop(options, stateHere);
  // Each new game waits for the player's Enter on the closing screen of the one before.
  for (;;) {
    const int status = playOnce(*host, options, outputs, stateHere);
    if (!host->playAgainAsked()) {
      return status;
    }
  }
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
    std::cout << formatKeysConfig(loadKeysInForce(*parsed.options).bindings);
    if (!std::cout.flush()) {
      reportFailure("--print-keys: standard output could not be written");
      return kOutputLost;
    }
    return 0;
  }
  AppOptions options = *parsed.options;
  options.terminal = options.terminal || noDisplayButTerminal();
  if (const std::string clash = checkOutputNames(options); !clash.empty()) {
    reportFailure(clash);
    return kUnusableArguments;
  }
  // A reader of the trace that goes away makes the write fail, and the game ends as if the
  // window had been closed, instead of being killed in the middle of a pass.
  std::signal(SIGPIPE, SIG_IGN);
  Outputs outputs;
  if (options.record) {
    outputs.record.emplace(*options.record, "--record " + options.record->string());
  }
  if (options.trace) {
    outputs.trace.emplace(*options.trace, "--trace " + options.trace->string());
  }
  for (const OutputFile* file : outputs.files()) {
    if (file->failed()) {
      reportFailure(file->error());
      return kUnusableArguments;
    }
  }
  const EndSignals endSignals;
  try {
    return play(options, outputs);
  } catch (const SignalEnd& end) {
    return kSignalStatusBase + end.signal;
  } catch (const DisplayError& error) {
    reportFailure(error.what());
  } catch (const std::exception& error) {
    reportFailure(std::string("internal error: ") + error.what());
  }
  return kNoWindow;
}
