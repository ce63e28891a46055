// A run-time error of the file service keeps its code and German message and carries, for
// standard error only, which file it met and why.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "hosts/headless/HeadlessHost.h"
#include "screen/Files.h"
#include "screen/ProgramEnd.h"
#include "screen/RuntimeError.h"
#include "screen/Services.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

using testing_support::TempFolder;

// A code of 0 and an empty detail mean the action threw nothing.
struct Raised {
  int code = 0;
  std::string detail;
};

// Runs the action and returns the code and detail of the RuntimeError it throws; other exceptions
// are not caught.
Raised raisedBy(const std::function<void()>& action) {
  try {
    action();
  } catch (const RuntimeError& error) {
    return {error.code(), error.detail()};
  }
  return {};
}

TEST(ErrorDetail, FileErrorsNameTheFileItsFolderAndTheCause) {
  TempFolder game;
  game.write("short.dat", "one line\r\n");
  game.write("sub/inner.dat", "x");
  const std::string folder = game.path().string();
  // The channels get the folder path with a trailing ".", yet the expected messages name the
  // folder as path().string() alone.
  FileChannels files(game.path() / ".");
  struct Case {
    const char* what;
    std::function<void()> action;
    int code;
    std::string detail;
  };
  // Without a description, the file is called just "file"; each kind of failure gives its own code
  // and its own reason after the folder.
  const std::vector<Case> cases = {
      {"a missing level", [&] { files.openTextFile("lvl04.dat", 1, "level file"); }, kFileNotFound,
       "level file \"lvl04.dat\" not found in " + folder},
      {"a folder by the name", [&] { files.openTextFile("sub", 1, "level file"); },
       kPathFileAccessError, "level file \"sub\" in " + folder + ": it is a folder"},
      {"a missing folder part", [&] { files.openTextFile("none/x.dat", 1); }, kPathNotFound,
       "file \"none/x.dat\" in " + folder + ": there is no folder \"none\""},
      {"reading past the end",
       [&] {
         // short.dat holds one line, so the second readLine on channel 2 has nothing left to read.
         files.openTextFile("short.dat", 2, "level file");
         files.readLine(2);
         files.readLine(2);
       },
       kInputPastEndOfFile, "level file \"short.dat\" in " + folder + ": no more lines to read"},
      {"a position before the first byte",
       [&] {
         files.openBinaryFile("sub/inner.dat", 3, "picture");
         // Position 0 lies before the first byte.
         files.seekPosition(3, 0);
       },
       kBadRecordNumber,
       "picture \"sub/inner.dat\" in " + folder + ": position 0 is before the first byte"},
  };
  for (const Case& c : cases) {
    const Raised raised = raisedBy(c.action);
    EXPECT_EQ(raised.code, c.code) << c.what;
    EXPECT_EQ(raised.detail, c.detail) << c.what;
    // Closes the channels after every case, so channels 1 to 3 are free again whether the action
    // failed before or after opening them.
    files.closeAll();
  }
}

TEST(ErrorDetail, FilesInMemoryHaveNoFolderToName) {
  // A MemorySource has no folder, so the detail ends after "not found".
  auto source = std::make_unique<MemorySource>();
  source->add("lvl01.dat", "");
  FileChannels files(std::move(source));
  const Raised missing = raisedBy([&] { files.openTextFile("lvl02.dat", 1, "level file"); });
  EXPECT_EQ(missing.code, kFileNotFound);
  EXPECT_EQ(missing.detail, "level file \"lvl02.dat\" not found");
}

TEST(ErrorDetail, TheEnglishLineFollowsTheGermanOneOnStandardErrorOnly) {
  struct Case {
    RuntimeError error;
    std::string englishLine;
  };
  const std::vector<Case> cases = {
      {RuntimeError(kFileNotFound, "level file \"lvl04.dat\" not found in /games"),
       "duomaze: level file \"lvl04.dat\" not found in /games\n"},
      {RuntimeError(kInputPastEndOfFile), ""},  // nothing to add: nothing added
  };
  std::string consoleWithout;
  for (const Case& c : cases) {
    HeadlessHost host;
    // A fresh host for each case keeps each case's error stream and console apart.
    Services services(host, ".");
    try {
      // reportRuntimeError can end the program by throwing ProgramEnd, and catching it lets the
      // checks run.
      reportRuntimeError(services, c.error);
    } catch (const ProgramEnd&) {
    }
    // Standard error gets the German message with its location suffix, followed by the English
    // line with the duomaze: prefix only when the error has a detail.
    const std::string german = errorMessage(c.error.code()) + errorLocationSuffix(c.error.code());
    EXPECT_EQ(host.errorStream(), german + "\n" + c.englishLine);
    // The console shows the game's message and nothing of the detail.
    EXPECT_NE(host.console().find(german), std::string::npos);
    EXPECT_EQ(host.console().find("duomaze:"), std::string::npos);
    // With no detail, there is no detail-less report to compare against.
    if (c.error.detail().empty()) {
      continue;
    }
    HeadlessHost plain;
    Services plainServices(plain, ".");
    try {
      // Reports the same code without a detail, and its console must be identical, so the detail
      // changes only standard error.
      reportRuntimeError(plainServices, RuntimeError(c.error.code()));
    } catch (const ProgramEnd&) {
    }
    EXPECT_EQ(plain.console(), host.console()) << "the detail leaves the console as it was";
  }
}

}  // namespace
}  // namespace duomaze
