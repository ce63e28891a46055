/*
 * Declares duomaze's command-line options with CLI11 and turns argv into a ParsedAppCommandLine.
 * addAppOptions binds each option to a field of AppOptions. The online options bind to a separate
 * SeatArguments, and parseSeatRequest checks them together only after CLI11 has parsed. Help and
 * version requests come back as text to print, and a parse error comes back as one line of text.
 * chooseGameFolder then picks the folder to run in from the standard places, with --dir among
 * them.
 */
#include "CommandLine.h"

#include <CLI/CLI.hpp>
#include <string>
#include <variant>

#include "game/RunGame.h"
#include "input/KeyBindings.h"
#include "input/KeyNames.h"
#include "install/GameFolder.h"

namespace duomaze {

namespace {

// The classic preset's keys, for players who look here first; keys.conf and --keys-preset may
// change them, which --print-keys shows.
constexpr const char* kPlayersKeys =
    "Keys (eight directions each):\n"
    "  player 1 (black): the cursor keys, or the keypad 7 8 9 / 4 5 6 / 1 2 3\n"
    "  player 2 (brown): q w e / a s d / y x c\n"
    "  Escape gives up; Pause pauses; Alt+Enter: full screen; F12: screenshot.\n"
    "  Your own keys: ~/.config/duomaze/keys.conf (--print-keys shows its format).\n";

}  // namespace

// Each option writes straight into its field of `options`, so `options` must outlive app.parse.
// Options not given keep the defaults set in AppOptions.
void addAppOptions(CLI::App& app, AppOptions& options) {
  app.add_option("--speed", options.speed,
                 "typed at the speed prompt as if by the player (\\n separates lines)");
  app.add_option("--dir", options.dir, "the game folder: levels and closing pictures")
      ->check(CLI::ExistingDirectory);
  // The lambda passes when startLevelProblem returns an empty string; CLI11 reports any non-empty
  // return as the error.
  app.add_option("--level", options.level,
                 "start at this level of the game folder instead of lvl01.dat")
      ->type_name("FILE")
      ->check([](const std::string& name) { return startLevelProblem(name); });
  app.add_flag("--fullscreen", options.fullScreen, "start full screen (Alt+Enter switches)");
  app.add_flag("--exit-at-once", options.exitAtOnce,
               "end right after the closing screen instead of keeping it until a key");
  // --console has no field of its own. The callback sets consoleInWindow to true only for
  // "window", and IsMember limits the value to the two names.
  app.add_option_function<std::string>(
         "--console",
         [&options](const std::string& place) { options.consoleInWindow = place == "window"; },
         "where the start-up prompt is: window (default) or terminal")
      ->check(CLI::IsMember({"window", "terminal"}));
  app.add_flag("--terminal", options.terminal,
               "play in this terminal, drawn in half blocks (chosen by itself where there is no "
               "display)");
  app.add_option("--record", options.record, "write the keys played as a key script");
  app.add_option("--trace", options.trace, "write the trace of the game (JSON Lines) live");
  // The accepted names are copied from keyPresetNames, so a preset added there is accepted here
  // too.
  app.add_option("--keys-preset", options.keysPreset,
                 "the keys keys.conf applies over: classic (default) or laptop (player 1 also on "
                 "u i o / j k l / m , .)")
      ->check(CLI::IsMember(
          std::vector<std::string>(keyPresetNames().begin(), keyPresetNames().end())));
  app.add_flag("--integer-scale", options.integerScale,
               "show the picture only at whole multiples of its size (sharper, smaller)");
  app.add_option("--pause-key", options.pauseKey,
                 "the key that pauses the game, named as in keys.conf (default: Pause)")
      ->check(CLI::Validator(
          [](const std::string& name) {
            // An empty string tells CLI11 the name passed. A name keyNamed does not know becomes
            // the error message.
            return keyNamed(name) ? std::string() : "no key is named \"" + name + "\"";
          },
          "KEY"));
  app.add_flag("--print-keys", options.printKeys,
               "print the keys in force in the format of keys.conf, and end");
}

namespace {

// The online options, checked together once the command line is parsed.
void addSeatOptions(CLI::App& app, SeatArguments& seat) {
  app.add_option("--server", seat.server,
                 "play online on this server (ws://HOST:PORT/, wss://..., or the page's "
                 "http(s):// address), with --create, --join or --watch")
      ->type_name("URL");
  app.add_flag("--create", seat.create,
               "with --server: create a room and play player 1; the screen shows its code");
  app.add_option("--join", seat.join, "with --server: join the room CODE and play player 2")
      ->type_name("CODE");
  app.add_option("--watch", seat.watch,
                 "with --server: watch the room CODE from its first pass to its end, pressing "
                 "nothing")
      ->type_name("CODE");
}

}  // namespace

ParsedAppCommandLine parseAppCommandLine(int argc, const char* const* argv) {
  CLI::App app{"duomaze: a two-player maze game for one keyboard."};
  app.name("duomaze");
  app.set_version_flag("--version", std::string("duomaze ") + DUOMAZE_VERSION);
  // The footer lists the classic keys and the places searched for the game folder. nullopt is
  // passed because --dir is not known before parsing.
  app.footer("\n" + std::string(kPlayersKeys) + "\n" +
             describeGameFolderSearch(standardGameFolderPlaces(std::nullopt)));
  AppOptions options;
  addAppOptions(app, options);
  SeatArguments seat;
  addSeatOptions(app, seat);
  ParsedAppCommandLine parsed;
  try {
    // CLI11 reports --help and --version by throwing. They are caught before ParseError, which
    // they derive from, or they would be reported as errors.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    parsed.printText = app.help();
    return parsed;
  } catch (const CLI::CallForVersion&) {
    parsed.printText = std::string("duomaze ") + DUOMAZE_VERSION + "\n";
    return parsed;
  } catch (const CLI::ParseError& error) {
    std::string what = error.what();
    // The newlines in CLI11's message are flattened so the error stays on the one line
    // ParsedAppCommandLine promises.
    std::replace(what.begin(), what.end(), '\n', ' ');
    parsed.error = what + " (duomaze --help lists the options)";
    return parsed;
  }
  // parseSeatRequest also needs to know whether --speed and --level were given, and these live in
  // AppOptions, not SeatArguments.
  seat.speedGiven = options.speed.has_value();
  seat.levelGiven = options.level.has_value();
  // An error text ends parsing here, and a SeatRequest becomes options.online. Any other result
  // leaves options.online unset.
  const auto request = parseSeatRequest(seat);
  if (const auto* error = std::get_if<std::string>(&request)) {
    parsed.error = *error + " (duomaze --help lists the options)";
    return parsed;
  }
  if (const auto* online = std::get_if<SeatRequest>(&request)) {
    options.online = *online;
  }
  // Only here is `options` filled in, so callers check printText first and then whether options is
  // set.
  parsed.options = std::move(options);
  return parsed;
}

std::filesystem::path chooseGameFolder(const AppOptions& options) {
  // findGameFolder searches the standard places with --dir among them. When it chooses none,
  // --dir, or else ".", is returned.
  const GameFolderResult found = findGameFolder(standardGameFolderPlaces(options.dir));
  // --dir was checked when it was parsed; should it have gone since, the game reports it.
  return found.choice ? found.choice->folder : options.dir.value_or(".");
}

}  // namespace duomaze
