// Golden replays: every folder here is one scenario, a key script played through the whole
// program on the headless host. The trace, the console and a hash of the frame after every
// level drawing and every pass must match the expected files exactly.
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game/RunGame.h"
#include "hosts/headless/HeadlessHost.h"
#include "record/KeyRecorder.h"
#include "record/TraceWriter.h"
#include "replay/ReplayObserver.h"
#include "replay/ReplayOptions.h"
#include "screen/Services.h"
#include "support/FrameHash.h"
#include "support/Replay.h"
#include "support/TempFolder.h"
#include "textmode/Cp437.h"

namespace duomaze {
namespace {

namespace fs = std::filesystem;
using testing_support::expectGolden;
using testing_support::frameHash;
using testing_support::goldenFolder;
using testing_support::readWholeFile;

// The settings of a scenario's run beyond the speed: "#@ NAME VALUE" lines of its key script,
// which the key-script notation reads as comments.
struct ScenarioSettings {
  bool shippedLevels = false;  // "#@ levels shipped": the levels of data/ besides its own
  int maxPasses = 100000;
};

ScenarioSettings readSettings(const std::string& keyScript) {
  ScenarioSettings settings;
  std::istringstream lines(keyScript);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("#@ ")) {
      continue;
    }
    const std::string rest = line.substr(3);
    const std::size_t blank = rest.find(' ');
    const std::string name = rest.substr(0, blank);
    const std::string value = blank == std::string::npos ? "" : rest.substr(blank + 1);
    if (name == "levels") {
      settings.shippedLevels = value == "shipped";
    } else if (name == "max-passes") {
      std::from_chars(value.data(), value.data() + value.size(), settings.maxPasses);
    }
  }
  return settings;
}

// Passes every hook on to the observers of the replay runner (the replay's own, then the
// trace) and notes the frame's hash after each level drawing and each pass.
class FrameHashObserver final : public GameObserver {
 public:
  FrameHashObserver(ReplayObserver& replay, GameObserver& runner, const Services& services)
      : replay_(replay), runner_(runner), services_(services) {}

  void levelStarted(const GameState& state, std::string_view levelFile) override {
    runner_.levelStarted(state, levelFile);
    note("level " + std::to_string(replay_.passesPlayed()));
  }
  void passStarting(int pass) override { runner_.passStarting(pass); }
  void passEnded(const GameState& state, std::uint64_t delaySteps) override {
    runner_.passEnded(state, delaySteps);
    note("pass " + std::to_string(replay_.passesPlayed()));
  }
  void gameEnded(Outcome outcome) override { runner_.gameEnded(outcome); }
  void runtimeErrorRaised(int code) override { runner_.runtimeErrorRaised(code); }

  [[nodiscard]] const std::string& hashes() const { return hashes_; }

 private:
  void note(const std::string& when) {
    hashes_ += when + " " + frameHash(services_.screen.frame) + "\n";
  }

  ReplayObserver& replay_;
  GameObserver& runner_;
  const Services& services_;
  std::string hashes_;
};

struct ScenarioOutput {
  std::string trace;
  std::string frames;
  std::string console;
};

void copyFiles(const fs::path& from, const fs::path& to, const std::vector<std::string>& kinds) {
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    if (std::find(kinds.begin(), kinds.end(), entry.path().extension()) != kinds.end()) {
      fs::copy_file(entry.path(), to / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
    }
  }
}

// Standard error without the English lines that follow a run-time message: they name the
// scenario's temporary game folder, a new one every run, and they are not the game's own text
// (tests/screen/error_detail_test.cpp and tests/e2e pin them).
std::string gameErrorLines(const std::string& errors) {
  std::string kept;
  std::istringstream lines(errors);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("duomaze: ")) {
      kept += line + "\n";
    }
  }
  return kept;
}

// The game folder of a scenario: the built closing pictures, the shipped levels when asked
// for, then the scenario's own levels and pictures over them.
ScenarioOutput playScenario(const fs::path& scenario) {
  const std::string keyScript = readWholeFile(scenario / "keys.txt");
  const ScenarioSettings settings = readSettings(keyScript);
  const testing_support::TempFolder game;
  copyFiles(DUOMAZE_GAME_DIR, game.path(), {".pcx"});
  if (settings.shippedLevels) {
    copyFiles(DUOMAZE_SHIPPED_DATA_DIR, game.path(), {".dat"});
  }
  copyFiles(scenario, game.path(), {".dat", ".pcx"});

  ReplayOptions options;
  options.dir = game.path();
  options.maxPasses = settings.maxPasses;
  KeyScript script = parseKeyScript(keyScript);
  EXPECT_EQ(script.error, "") << scenario / "keys.txt";
  options.speedLines = splitSpeedLines(script.speed.value_or("0"));
  options.keys = std::move(script.presses);

  HeadlessHost host;
  for (const std::string& line : options.speedLines) {
    host.typeLine(line);
  }
  Services services(host, game.path());
  std::ostringstream trace;
  TraceWriter traceWriter(trace);
  ReplayObserver replay(options, host, services);
  ObserverGroup runner({&replay, &traceWriter});
  FrameHashObserver observer(replay, runner, services);
  try {
    runProgram(services, observer);
  } catch (const PassLimitReached&) {
    traceWriter.passLimitReached();
  }

  ScenarioOutput output;
  output.trace = trace.str();
  output.frames = observer.hashes();
  const std::optional<IndexedFrame>& closing = host.lastFrameBeforeConsole();
  output.frames += "final " + (closing ? frameHash(*closing) : std::string("none")) + "\n";
  output.console = cp437ToUtf8(host.console());
  if (const std::string errors = gameErrorLines(host.errorStream()); !errors.empty()) {
    output.console += "--- standard error\n" + errors;
  }
  return output;
}

std::vector<std::string> scenarioNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(goldenFolder())) {
    if (entry.is_directory() && fs::exists(entry.path() / "keys.txt")) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

class GoldenReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenReplay, MatchesItsTraceConsoleAndFrames) {
  const fs::path scenario = goldenFolder() / GetParam();
  const ScenarioOutput output = playScenario(scenario);
  expectGolden(scenario / "trace.jsonl", output.trace);
  expectGolden(scenario / "console.txt", output.console);
  expectGolden(scenario / "frames.txt", output.frames);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, GoldenReplay, ::testing::ValuesIn(scenarioNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string name = param.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace duomaze
