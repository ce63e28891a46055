/*
 * Builds the server's command line with CLI11 and turns it into exactly one outcome: options to
 * serve with, a text to print (help or version), or a one-line error. The listen address, the
 * status ranges and the code prefix are checked by validators while CLI11 parses, so a bad value
 * is reported like any other parse error. The limit options are added by addLimitOptions and
 * checked together only after parsing succeeds. Address texts are converted into their parsed form
 * only after every check has passed.
 */
#include "ServerCommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "LimitOptions.h"
#include "net/RoomCodes.h"

namespace duomaze {

namespace {

// The help shows an option's placeholder alone (DIR, FILE), not the check's name after it.
CLI::Validator withoutDescription(CLI::Validator check) {
  check.description("");
  return check;
}

}  // namespace

ParsedServerCommandLine parseServerCommandLine(int argc, const char* const* argv) {
  CLI::App app{
      "duomaze-server: the rooms of duomaze's online games. Each room keeps the pass clock of "
      "one game and relays the two players' key presses; the games run on the players' machines."};
  app.name("duomaze-server");
  const std::string version = std::string("duomaze-server ") + DUOMAZE_VERSION;
  app.set_version_flag("--version", version);
  ServerOptions options;
  std::string listen;
  app.add_option("--listen", listen,
                 "the address and port to listen on (default 127.0.0.1:8080; port 0: any free "
                 "port, printed on the first line)")
      ->type_name("ADDR:PORT")
      ->check(CLI::Validator(
          [](const std::string& text) {
            // A CLI11 validator returns an empty string to accept a value; any other string is the
            // message reported. Here that message is the reason parseListenAddress wrote into
            // `why`.
            std::string why;
            return parseListenAddress(text, &why) ? std::string() : why;
          },
          ""));
  app.add_option("--web", options.web, "serve the files of this folder on the same port (the page)")
      ->type_name("DIR")
      ->check(withoutDescription(CLI::ExistingDirectory));
  app.add_option("--record-dir", options.recordDir,
                 "write each room's key log into this folder as CODE.keys")
      ->type_name("DIR")
      ->check(withoutDescription(CLI::ExistingDirectory));
  CLI::Option* cert = app.add_option("--tls-cert", options.tlsCert,
                                     "serve over TLS with this certificate (PEM; needs --tls-key)")
                          ->type_name("FILE")
                          ->check(withoutDescription(CLI::ExistingFile));
  CLI::Option* key =
      app.add_option("--tls-key", options.tlsKey, "the private key of --tls-cert (PEM)")
          ->type_name("FILE")
          ->check(withoutDescription(CLI::ExistingFile));
  std::vector<std::string> statusFrom;
  app.add_option("--status-from", statusFrom,
                 "let these addresses read /status and /metrics too (loopback always may); "
                 "repeatable, an address or a network such as 10.0.0.0/8")
      ->type_name("ADDR[/BITS]")
      ->check(CLI::Validator(
          [](const std::string& text) {
            std::string why;
            return parseAddressRange(text, &why) ? std::string() : why;
          },
          ""));
  app.add_option("--code-prefix", options.codePrefix,
                 "start every room code with this letter (2-9, A-Z but I and O), one per server "
                 "when several serve behind one proxy that routes a room's players by it")
      ->type_name("LETTER")
      ->check(CLI::Validator(
          [](const std::string& text) {
            // The empty check rejects `--code-prefix ""`, whatever isRoomCodePrefix says about an
            // empty text.
            return isRoomCodePrefix(text) && !text.empty()
                       ? std::string()
                       : "one letter of the room codes is needed: 2-9 or A-Z but I and O";
          },
          ""));
  // Each option needs the other, so either one given alone is a parse error, and a successful
  // parse holds both paths or neither.
  cert->needs(key);
  key->needs(cert);
  addLimitOptions(app, options.limits);
  app.footer(
      "\nSIGTERM or SIGINT end every room (the key logs get their last line) and the server.");
  ParsedServerCommandLine parsed;
  // Help and version requests also arrive as exceptions from parse, so they are caught before the
  // general ParseError.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // Only printText is set; options stays empty, so the caller can tell this outcome from a
    // successful parse.
    parsed.printText = app.help();
    return parsed;
  } catch (const CLI::CallForVersion&) {
    parsed.printText = version + "\n";
    return parsed;
  } catch (const CLI::ParseError& error) {
    std::string what = error.what();
    // CLI11 messages can span several lines; replacing each newline with a space keeps the error
    // to the single line that ParsedServerCommandLine promises.
    std::replace(what.begin(), what.end(), '\n', ' ');
    parsed.error = what + " (duomaze-server --help lists the options)";
    return parsed;
  }
  // The limits are checked here, after parsing; an empty problem text means they are acceptable.
  if (const std::string problem = limitsProblem(options.limits); !problem.empty()) {
    parsed.error = problem + " (duomaze-server --help lists the options)";
    return parsed;
  }
  if (!listen.empty()) {
    // value() cannot be empty here, because the --listen validator already accepted this same
    // text.
    options.listen = parseListenAddress(listen).value();
  }
  for (const std::string& range : statusFrom) {
    // Every range already passed the --status-from validator, so each conversion has a value.
    options.statusFrom.push_back(parseAddressRange(range).value());
  }
  // options is set only on this path, reached after every check has passed.
  parsed.options = std::move(options);
  return parsed;
}

}  // namespace duomaze
