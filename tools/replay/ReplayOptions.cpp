/*
 * Turns the replay tool's command line into ReplayOptions, a help text or an error naming the
 * argument, using CLI11. Parsing comes first. In online builds the seat arguments are checked
 * next. Then the key script is read, and its "#@" lines fill in the speed and start level only
 * where --speed or --level were absent. Last, the start level is checked, the --shot values are
 * parsed and the outputs are checked for a shared file. The first failing step returns at once
 * with only error set, so options is filled only when every step passed.
 */
#include "replay/ReplayOptions.h"

#include <CLI/CLI.hpp>
#include <charconv>

#include "fileio/OutputNames.h"
#include "fileio/ReadInputFile.h"
#include "install/GameFolder.h"
#ifdef DUOMAZE_ONLINE
#include "transport/SeatRequest.h"
#endif

namespace duomaze {

namespace {

// Accepts "PASS=FILE" with a decimal PASS of zero or more and a non-empty FILE: "12=a.png" gives
// pass 12 and file "a.png", while "=a.png", "12=", "x=a.png" and "-1=a.png" give nullopt.
std::optional<ScheduledShot> parseShot(const std::string& value) {
  const std::size_t equals = value.find('=');
  if (equals == std::string::npos || equals == 0 || equals + 1 == value.size()) {
    return std::nullopt;
  }
  int pass = 0;
  const char* begin = value.data();
  // The parse stops at the '=', so "3a=b.png" leaves end short of it and is rejected, as is a
  // number too large for int.
  const auto [end, error] = std::from_chars(begin, begin + equals, pass);
  if (error != std::errc{} || end != begin + equals || pass < 0) {
    return std::nullopt;
  }
  return ScheduledShot{pass, value.substr(equals + 1)};
}

}  // namespace

ParsedCommandLine parseReplayCommandLine(int argc, const char* const* argv) {
  CLI::App app{"Runs duomaze on a headless host: scripted keys, traces and screenshots."};
  app.name("duomaze-replay");
  ReplayOptions options;
  // Starts at "0", so a run with neither --speed nor a script speed line types 0 at the prompt.
  std::string speed = "0";
  std::string keysFile;
  std::string trace;
  std::vector<std::string> shots;
  std::string finalShot;
  std::string dir;
  app.add_option("--dir", dir, "folder the game runs in (levels and pictures)");
  app.footer("\n" + describeGameFolderSearch(standardGameFolderPlaces(std::nullopt)));
  // The option pointers are kept because count() later tells an explicit --speed or --level apart
  // from the defaults held in speed and level.
  const CLI::Option* speedOption = app.add_option(
      "--speed", speed,
      "what is typed at the speed prompt; \\n separates lines (default: the key script's "
      "#@ speed line, else 0)");
  std::string level = kFirstLevel;
  const CLI::Option* levelOption = app.add_option("--level", level,
                                                  "start at this level of the game folder "
                                                  "(default: the key script's #@ level line, else "
                                                  "lvl01.dat)")
                                       ->type_name("FILE");
  app.add_option("--keys", keysFile, "key script: one 'PASS KEY' a line");
  app.add_option("--max-passes", options.maxPasses, "stop with status 3 after this many passes")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--trace", trace, "JSON Lines trace of levels, passes and the end");
  app.add_option("--shot", shots, "PASS=FILE.png: the screen at the end of pass PASS");
  app.add_option("--final-shot", finalShot, "FILE.png: the screen before the program end");
#ifdef DUOMAZE_ONLINE
  SeatArguments online;
  app.add_option("--server", online.server,
                 "play one seat of an online room on this server (ws://HOST:PORT/, wss://...)");
  app.add_flag("--create", online.create,
               "with --server: create a room as player 1 and write 'room CODE' on standard "
               "error");
  app.add_option("--join", online.join, "with --server: join the room CODE as player 2");
  app.add_option("--watch", online.watch,
                 "with --server: watch the room CODE, from its first pass to its end");
#endif

  ParsedCommandLine parsed;
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    parsed.helpText = app.help();
    return parsed;
  } catch (const CLI::ParseError& error) {
    parsed.error = error.what();
    return parsed;
  }
#ifdef DUOMAZE_ONLINE
  // The seat request needs to know which of speed and level the user gave, not their values.
  online.speedGiven = speedOption->count() > 0;
  online.levelGiven = levelOption->count() > 0;
  const auto seat = parseSeatRequest(online);
  if (const auto* error = std::get_if<std::string>(&seat)) {
    parsed.error = *error;
    return parsed;
  }
  if (const auto* request = std::get_if<SeatRequest>(&seat)) {
    options.online = *request;
  }
  if (options.online && options.online->watch && !keysFile.empty()) {
    parsed.error = "--keys: a watcher presses no keys";
    return parsed;
  }
#endif
  if (!keysFile.empty()) {
    // A leading byte order mark is skipped, and files over kKeyScriptMaxBytes fail here.
    const InputFileText text = readInputFile(keysFile, kKeyScriptMaxBytes, ByteOrderMark::Skip);
    if (text.failure != InputFileFailure::None) {
      parsed.error = "--keys: cannot read " + keysFile + ": " + text.error;
      return parsed;
    }
    KeyScript script = parseKeyScript(text.text);
    if (!script.error.empty()) {
      parsed.error = "--keys: " + keysFile + ": " + script.error;
      return parsed;
    }
    options.keys = std::move(script.presses);
    // Online, the room decides when the game ends; a joiner's prompt shows the creator's lines.
    if (script.end && !script.end->endedByItself() && !options.online) {
      options.stopAt = script.end;
    }
    // An explicit --speed always wins over the script. Online, only a creator's script sets the
    // speed.
    if (speedOption->count() == 0 && script.speed && (!options.online || options.online->create)) {
      speed = *script.speed;
    }
    // This is an error only when the level came from the script; --level wins over it.
    if (levelOption->count() == 0 && script.level && options.online) {
      parsed.error = "--keys: " + keysFile + ": #@ level: an online game starts at the first level";
      return parsed;
    }
    if (levelOption->count() == 0 && script.level) {
      // Checking here lets the error name the key script rather than --level.
      if (const std::string problem = startLevelProblem(*script.level); !problem.empty()) {
        parsed.error = "--keys: " + keysFile + ": #@ level: " + problem;
        return parsed;
      }
      level = *script.level;
    }
  }
  // Checks the level from whichever source won, including the kFirstLevel default.
  if (const std::string problem = startLevelProblem(level); !problem.empty()) {
    parsed.error = "--level: " + problem;
    return parsed;
  }
  options.startLevel = level;
  options.speedLines = splitSpeedLines(speed);
  for (const std::string& shot : shots) {
    std::optional<ScheduledShot> scheduled = parseShot(shot);
    if (!scheduled) {
      parsed.error = "--shot: expected PASS=FILE.png, got \"" + shot + "\"";
      return parsed;
    }
    options.shots.push_back(std::move(*scheduled));
  }
  // --dir is kept whenever it was given, even if empty, whereas trace and finalShot below are kept
  // only when non-empty.
  if (app.count("--dir") > 0) {
    options.dir = dir;
  }
  if (!trace.empty()) {
    options.trace = trace;
  }
  if (!finalShot.empty()) {
    options.finalShot = finalShot;
  }
  // Each path is paired with the option that named it, so that findSharedOutput can name both
  // options when, for example, --trace out.png and --shot 3=out.png clash.
  std::vector<NamedOutput> outputs;
  if (options.trace) {
    outputs.push_back({"--trace", *options.trace});
  }
  for (const ScheduledShot& shot : options.shots) {
    outputs.push_back({"--shot " + std::to_string(shot.pass), shot.file});
  }
  if (options.finalShot) {
    outputs.push_back({"--final-shot", *options.finalShot});
  }
  if (std::string shared = findSharedOutput(outputs); !shared.empty()) {
    parsed.error = std::move(shared);
    return parsed;
  }
  // options is set only here, after every check has passed, which is how callers tell success from
  // an error.
  parsed.options = std::move(options);
  return parsed;
}

}  // namespace duomaze
