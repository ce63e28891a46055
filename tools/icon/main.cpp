// duomaze-icon: draws the application icon at one size, with the game's own tiles and figures.
#include <CLI/CLI.hpp>
#include <iostream>

#include "hosts/headless/HeadlessHost.h"
#include "hosts/shared/PngWriter.h"
#include "icon/IconScene.h"
#include "screen/RuntimeError.h"

int main(int argc, char** argv) {
  CLI::App app{"Draws the duomaze icon as a square PNG."};
  int size = 48;
  std::filesystem::path output;
  // CLI11 rejects a size outside 24 to 1024 before anything is drawn. Without the option the icon
  // is 48 pixels.
  app.add_option("--size", size, "side in pixels")->check(CLI::Range(24, 1024));
  app.add_option("output", output, "the PNG file to write")->required();
  // CLI11_PARSE returns from main with CLI11's exit code on --help or on a bad argument.
  CLI11_PARSE(app, argc, argv);

  duomaze::HeadlessHost host;
  duomaze::Services services(host);
  // A RuntimeError from the drawing ends the program with status 1 and reports the error's code.
  try {
    duomaze::icon::drawIconScene(services);
  } catch (const duomaze::RuntimeError& error) {
    std::cerr << "duomaze-icon: drawing failed: error " << error.code() << "\n";
    return 1;
  }
  const std::string failure =
      duomaze::writePng(output, duomaze::icon::iconFrame(services.screen.frame, size));
  // writePng returns an empty string on success and the reason for the failure otherwise.
  if (!failure.empty()) {
    std::cerr << "duomaze-icon: " << failure << "\n";
    return 1;
  }
  return 0;
}
