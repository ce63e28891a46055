// duomaze-replay: runs the game on the headless host with scripted input, for tests, tools
// and outside checks; with --server, one seat of an online room or a watcher of one. Exit status
// 0 when the program ended by itself (or where a recording stopped, or the other player left the
// room, or the room a watcher watched ended however it did), 1 when the server refused the seat
// or the room ended before the game did, 3 at the pass limit, 2 for arguments it cannot use, 4
// when a trace or picture could not be written completely; an online seat that SIGINT, SIGTERM
// or SIGHUP ends leaves its room and exits 128 plus the signal.
#include <csignal>
#include <iostream>
#include <optional>
#include <vector>

#include "fileio/OutputFile.h"
#include "game/RunGame.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/shared/PngWriter.h"
#include "install/GameFolder.h"
#include "record/KeyRecorder.h"
#include "record/TraceWriter.h"
#include "replay/ReplayObserver.h"
#include "replay/ReplayOptions.h"
#include "screen/Services.h"
#include "textmode/Cp437.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#ifdef DUOMAZE_ONLINE
#include "hosts/posix/EndSignals.h"
#include "net/TraceDigest.h"
#include "replay/OnlineRun.h"
#endif

namespace {

#ifdef DUOMAZE_ONLINE
constexpr int kRoomFailed = 1;
#endif
constexpr int kUnusableArguments = 2;
constexpr int kPassLimit = 3;
// A trace or a picture named on the command line could not be written completely.
constexpr int kOutputLost = 4;
// A signal ends the program with the status a shell gives a process the signal ended.
constexpr int kSignalStatusBase = 128;

int runReplay(int argc, char** argv) {
  using namespace duomaze;
  const ParsedCommandLine parsed = parseReplayCommandLine(argc, argv);
  if (!parsed.helpText.empty()) {
    std::cout << parsed.helpText;
    return 0;
  }
  if (!parsed.options) {
    std::cerr << "duomaze-replay: " << parsed.error << '\n';
    return kUnusableArguments;
  }
  const ReplayOptions& options = *parsed.options;
  // A trace reader that goes away is reported as a failed write, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  const GameFolderResult gameFolder = findGameFolder(standardGameFolderPlaces(options.dir));
  if (!gameFolder.choice) {
    std::cerr << "duomaze-replay: " << gameFolder.error << '\n';
    return kUnusableArguments;
  }

  // "-" is standard output, as usual; the console text then goes to standard error.
  const bool traceToStdout = options.trace && *options.trace == "-";
  std::optional<OutputFile> traceFile;
  std::optional<TraceWriter> trace;
  if (options.trace) {
    traceFile.emplace(*options.trace, "--trace " + options.trace->string());
    if (traceFile->failed()) {
      std::cerr << "duomaze-replay: " << traceFile->error() << '\n';
      return kUnusableArguments;
    }
    trace.emplace(traceFile->stream());
  }

  HeadlessHost host;
  for (const std::string& line : options.speedLines) {
    host.typeLine(line);
  }
  Host* gameHost = &host;
#ifdef DUOMAZE_ONLINE
  std::optional<OnlineSeat> seat;
  // The digest of the trace an online game reports at its end; the trace file gets a copy.
  std::optional<TraceDigest> traceDigest;
  if (options.online) {
    seat.emplace(*options.online, host, gameFolder.choice->folder);
    std::string refused;
    try {
      refused = seat->waitForSeat();
    } catch (const SignalEnd& end) {
      return kSignalStatusBase + end.signal;
    }
    if (!refused.empty()) {
      std::cerr << "duomaze-replay: " << refused << '\n';
      return kRoomFailed;
    }
    if (options.online->create) {
      std::cerr << "room " << seat->roomCode() << std::endl;
    }
    gameHost = &seat->host();
    traceDigest.emplace(traceFile ? &traceFile->stream() : nullptr);
    trace.emplace(traceDigest->stream());
  }
#endif
  Services services(*gameHost, gameFolder.choice->folder);
  // The replay observer comes first: at the pass limit it stops the run before the trace
  // counts another pass. Online, its presses go from the headless host to the server.
  ReplayObserver replay(options, host, services);
  std::vector<GameObserver*> observers{&replay};
  if (trace) {
    observers.push_back(&*trace);
  }
#ifdef DUOMAZE_ONLINE
  // After the trace writer: the digest it sends at the end covers the trace's last record.
  if (seat) {
    observers.push_back(&seat->observer(services, *traceDigest));
  }
#endif
  ObserverGroup observer(std::move(observers));

  int status = 0;
  std::string stopped;
  int signalled = 0;
  try {
    status = runProgram(services, observer, options.startLevel);
#ifdef DUOMAZE_ONLINE
  } catch (const SignalEnd& end) {
    // The seat leaves its room on the way out, so that the other player is told at once.
    signalled = end.signal;
    observer.runStopped("signal " + std::to_string(end.signal));
    stopped = "stopped by signal " + std::to_string(end.signal);
#endif
  } catch (const PassLimitReached&) {
    if (trace) {
      trace->passLimitReached();
    }
    status = kPassLimit;
  } catch (const RecordingStopped& stop) {
    stopped =
        "the recording stops after pass " + std::to_string(stop.end.passes) + ": " + stop.end.how;
  }
#ifdef DUOMAZE_ONLINE
  std::string roomEnded;
  if (seat && status != kPassLimit && signalled == 0) {
    try {
      roomEnded = seat->finish();
    } catch (const SignalEnd& end) {
      signalled = end.signal;
    }
  }
#endif
  bool outputsWritten = !traceFile || traceFile->commit();
  if (traceFile && traceFile->failed()) {
    std::cerr << "duomaze-replay: " << traceFile->error() << '\n';
  }
  (traceToStdout ? std::cerr : std::cout) << cp437ToUtf8(host.console()) << std::flush;
  if (!std::cout) {
    std::cerr << "duomaze-replay: standard output could not be written\n";
    outputsWritten = false;
  }
  std::cerr << host.errorStream();
  if (!stopped.empty()) {
    std::cerr << "duomaze-replay: " << stopped << '\n';
  }

  if (options.finalShot) {
    if (const auto& frame = host.lastFrameBeforeConsole()) {
      const std::string error = writePng(*options.finalShot, *frame);
      if (!error.empty()) {
        std::cerr << "duomaze-replay: --final-shot " << error << '\n';
        outputsWritten = false;
      }
    } else if (stopped.empty()) {
      std::cerr << "duomaze-replay: --final-shot: the program never ended on a graphics screen\n";
    }
  }
  for (const std::string& error : replay.shotErrors()) {
    std::cerr << "duomaze-replay: " << error << '\n';
    outputsWritten = false;
  }
#ifdef DUOMAZE_ONLINE
  if (!roomEnded.empty()) {
    std::cerr << "duomaze-replay: " << roomEnded << '\n';
    if (!seat->partnerLeft()) {
      return kRoomFailed;
    }
  }
#endif
  if (signalled != 0) {
    return kSignalStatusBase + signalled;
  }
  return outputsWritten ? status : kOutputLost;
}

}  // namespace

int main(int argc, char** argv) {
  const int status = runReplay(argc, argv);
#ifdef __EMSCRIPTEN__
  // Under node an online run sleeps (Asyncify) and main returns long after emscripten took its
  // first return for the program's end: the status goes to node by hand, at once, as the open
  // socket's handle would keep node waiting.
  emscripten_force_exit(status);
#endif
  return status;
}
