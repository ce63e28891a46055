// duomaze-pictures: draws the game's two closing pictures and writes them as PCX files.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "hosts/headless/HeadlessHost.h"
#include "hosts/shared/PngWriter.h"
#include "pictures/PcxWriter.h"
#include "pictures/Scenes.h"
#include "screen/RuntimeError.h"

namespace {

using duomaze::Services;

// Draws one scene on a screen of its own and writes it; returns false after reporting a failure.
bool makePicture(const std::filesystem::path& folder, const std::string& name,
                 void (*draw)(Services&), bool png) {
  // Each picture gets its own host and services, so the second scene starts on a new screen and
  // palette rather than on what the first one left.
  duomaze::HeadlessHost host;
  Services services(host);
  try {
    // Only RuntimeError is caught here: the failure is reported with its code, and no file is
    // written for that scene.
    draw(services);
  } catch (const duomaze::RuntimeError& error) {
    std::cerr << "duomaze-pictures: drawing " << name << " failed: error " << error.code() << "\n";
    return false;
  }
  // The PNG is tried only after the PCX was written, so failure holds the first error met, and an
  // empty string means both files were written.
  std::string failure = duomaze::writePcx(folder / (name + ".pcx"), services.screen.frame);
  if (failure.empty() && png) {
    failure = duomaze::writePng(folder / (name + ".png"), services.screen.frame);
  }
  if (!failure.empty()) {
    std::cerr << "duomaze-pictures: " << failure << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Draws the closing pictures lost.pcx and victory.pcx."};
  std::filesystem::path folder = ".";
  bool png = false;
  app.add_option("--dir", folder, "folder to write the pictures into (default: current folder)");
  app.add_flag("--png", png, "also write lost.png and victory.png, for looking at them");
  CLI11_PARSE(app, argc, argv);

  std::error_code error;
  // The error code keeps a folder that cannot be made from throwing; that failure then shows up
  // when the files are written.
  std::filesystem::create_directories(folder, error);
  // Both pictures are attempted even when the first fails, and the exit status is 1 if either
  // failed.
  const bool lost = makePicture(folder, "lost", duomaze::pictures::drawLostScene, png);
  const bool victory = makePicture(folder, "victory", duomaze::pictures::drawVictoryScene, png);
  return lost && victory ? 0 : 1;
}
