#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace duomaze {

// SHA-256 of bytes given piece by piece (OpenSSL's libcrypto does the work).
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::string_view bytes);
  // The digest of everything given so far, 64 lowercase hex digits; more may follow.
  [[nodiscard]] std::string hexDigest() const;

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

// The digest of one text, 64 lowercase hex digits.
[[nodiscard]] std::string sha256Hex(std::string_view bytes);

}  // namespace duomaze
