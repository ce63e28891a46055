/*
 * Watches the game's output files. At each level start, pass end, game end or runtime error, it
 * reports each file's first failure once through report_. If a file failed with a broken pipe
 * (EPIPE), it throws CloseRequested after reporting, which stops the run. finish then commits
 * every file if a game started and discards them otherwise, reports failures not reported yet, and
 * tells whether every file was written.
 */
#include "record/OutputWatch.h"

#include <cerrno>

#include "host/Host.h"

namespace duomaze {

OutputWatch::OutputWatch(const std::vector<OutputFile*>& files,
                         std::function<void(const std::string&)> report)
    : report_(std::move(report)) {
  for (OutputFile* file : files) {
    files_.push_back({file});
  }
}

void OutputWatch::look() {
  bool readerGone = false;
  for (Watched& watched : files_) {
    if (watched.file->failed() && !watched.reported) {
      watched.reported = true;
      report_(watched.file->error());
      readerGone = readerGone || watched.file->errorNumber() == EPIPE;
    }
  }
  // Every failed file is reported before throwing, so one closed pipe does not hide another file's
  // error.
  if (readerGone) {
    throw CloseRequested{"output pipe closed by its reader"};
  }
}

void OutputWatch::levelStarted(const GameState& /*state*/, std::string_view /*levelFile*/) {
  gameStarted_ = true;
  look();
}

void OutputWatch::passEnded(const GameState& /*state*/, std::uint64_t /*delaySteps*/) {
  look();
}

void OutputWatch::gameEnded(Outcome /*outcome*/) {
  look();
}

void OutputWatch::runtimeErrorRaised(int /*code*/) {
  gameStarted_ = true;
  look();
}

bool OutputWatch::finish() {
  bool allWritten = true;
  for (Watched& watched : files_) {
    // Files of a run that never got to a level or a runtime error are discarded instead of
    // committed.
    if (gameStarted_) {
      watched.file->commit();
    } else {
      watched.file->discard();
    }
    if (watched.file->failed()) {
      allWritten = false;
      if (!watched.reported) {
        watched.reported = true;
        report_(watched.file->error());
      }
    }
  }
  return allWritten;
}

}  // namespace duomaze
