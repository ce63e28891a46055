// duomaze-replay: runs the game on the headless host with scripted input, for tests, tools
// and outside checks. Exit status 0 when the program ended by itself, 3 at the pass limit,
// 2 for arguments it cannot use.
#include <fstream>
#include <iostream>
#include <optional>
#include <vector>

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

namespace {

constexpr int kUnusableArguments = 2;
constexpr int kPassLimit = 3;

}  // namespace

int main(int argc, char** argv) {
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
  const GameFolderResult gameFolder = findGameFolder(standardGameFolderPlaces(options.dir));
  if (!gameFolder.choice) {
    std::cerr << "duomaze-replay: " << gameFolder.error << '\n';
    return kUnusableArguments;
  }

  // "-" is standard output, as usual; the console text then goes to standard error.
  const bool traceToStdout = options.trace && *options.trace == "-";
  std::ofstream traceFile;
  if (options.trace && !traceToStdout) {
    traceFile.open(*options.trace, std::ios::binary);
    if (!traceFile) {
      std::cerr << "duomaze-replay: --trace: cannot write " << options.trace->string() << '\n';
      return kUnusableArguments;
    }
  }
  std::optional<TraceWriter> trace;
  if (options.trace) {
    trace.emplace(traceToStdout ? std::cout : traceFile);
  }

  HeadlessHost host;
  for (const std::string& line : options.speedLines) {
    host.typeLine(line);
  }
  Services services(host, gameFolder.choice->folder);
  // The replay observer comes first: at the pass limit it stops the run before the trace
  // counts another pass.
  ReplayObserver replay(options, host, services);
  std::vector<GameObserver*> observers{&replay};
  if (trace) {
    observers.push_back(&*trace);
  }
  ObserverGroup observer(std::move(observers));

  int status = 0;
  try {
    status = runProgram(services, observer);
  } catch (const PassLimitReached&) {
    if (trace) {
      trace->passLimitReached();
    }
    status = kPassLimit;
  }
  (traceToStdout ? std::cerr : std::cout) << cp437ToUtf8(host.console()) << std::flush;
  std::cerr << host.errorStream();

  if (options.finalShot) {
    if (const auto& frame = host.lastFrameBeforeConsole()) {
      const std::string error = writePng(*options.finalShot, *frame);
      if (!error.empty()) {
        std::cerr << "duomaze-replay: --final-shot: " << error << '\n';
      }
    } else {
      std::cerr << "duomaze-replay: --final-shot: the program never ended on a graphics screen\n";
    }
  }
  for (const std::string& error : replay.shotErrors()) {
    std::cerr << "duomaze-replay: " << error << '\n';
  }
  return status;
}
