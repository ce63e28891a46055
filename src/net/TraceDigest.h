#pragma once

#include <ostream>
#include <streambuf>
#include <string>

#include "net/Sha256.h"

namespace duomaze {

// A stream for the TraceWriter that hashes every byte written to it and hands it on to
// another stream (the --trace file) when there is one: the SHA-256 an online game's `end`
// carries, without keeping the trace.
class TraceDigest {
 public:
  // copyTo, when given, must outlive this.
  explicit TraceDigest(std::ostream* copyTo = nullptr);
  TraceDigest(const TraceDigest&) = delete;
  TraceDigest& operator=(const TraceDigest&) = delete;

  [[nodiscard]] std::ostream& stream() { return stream_; }
  // 64 lowercase hex digits over everything written so far.
  [[nodiscard]] std::string hexDigest() const { return buffer_.hash.hexDigest(); }

 private:
  struct HashingBuffer final : public std::streambuf {
    explicit HashingBuffer(std::ostream* target) : copyTo(target) {}
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

    Sha256 hash;
    std::ostream* copyTo;
  };
  HashingBuffer buffer_;
  std::ostream stream_;
};

}  // namespace duomaze
