#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace duomaze {

// A file a program writes, checked at every write, flush and close, and never left half
// written under its own name.
//
// The target "-" is standard output. A target that exists and is not a regular file (a pipe, a
// terminal, a device) is written directly. Anything else is written under a temporary name
// beside the target (".NAME.XXXXXXXX.part", flushed as the writer flushes, so that a crash
// leaves it readable) and renamed over the target by commit(); an existing file keeps its
// contents until then, and discard() or the destructor removes the temporary file.
//
// The first failure is kept with the file's name and the system's reason; every later write is
// ignored, so the one message tells what was lost.
class OutputFile {
 public:
  // label names the file in messages, e.g. "--trace live.jsonl".
  OutputFile(std::filesystem::path target, std::string label);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  OutputFile(OutputFile&&) = delete;
  OutputFile& operator=(OutputFile&&) = delete;

  // Buffered; std::flush and std::endl write the buffer out.
  [[nodiscard]] std::ostream& stream() { return stream_; }
  // Writes bytes through the same buffer as stream().
  void write(std::string_view bytes);

  enum class Replace { Allowed, Never };
  // Writes out what is buffered, makes it durable and puts the file in place. With
  // Replace::Never an existing target is left alone and the commit fails with EEXIST.
  // False, with error(), when any step failed or an earlier write had; the temporary file is
  // removed then.
  bool commit(Replace replace = Replace::Allowed);
  // Throws the written bytes away: the target stays as it was.
  void discard();

  [[nodiscard]] bool failed() const { return errorNumber_ != 0; }
  // The error number of the first failure, 0 while there is none.
  [[nodiscard]] int errorNumber() const { return errorNumber_; }
  // "LABEL: reason" of the first failure; empty while there is none.
  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] const std::filesystem::path& target() const { return target_; }
  // Whether the output goes to the target directly, without a temporary name (standard output,
  // a pipe, a device).
  [[nodiscard]] bool direct() const { return temporary_.empty(); }

 private:
  class Buffer;
  void fail(int errorNumber, std::string_view what = {});
  bool writeOut(std::string_view bytes);
  bool closeDescriptor();
  void removeTemporary();

  std::filesystem::path target_;
  std::string label_;
  std::filesystem::path temporary_;  // empty when written directly
  int descriptor_ = -1;
  bool ownsDescriptor_ = false;
  bool finished_ = false;
  int errorNumber_ = 0;
  std::string error_;
  std::unique_ptr<Buffer> buffer_;
  std::ostream stream_;
};

}  // namespace duomaze
