#include <sha2.h>

#include <array>
#include <cstdint>

#include "net/Sha256.h"

// The browser build's SHA-256: libmd, compiled from Debian's source (web/DebianLibraries.cmake),
// where the native build has OpenSSL's libcrypto. Both give the same digests, so a page and a
// window agree on the levels and the traces of a room.
namespace duomaze {

struct Sha256::Context {
  SHA2_CTX md{};
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  SHA256Init(&context_->md);
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libmd takes bytes as uint8_t.
  SHA256Update(&context_->md, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string Sha256::hexDigest() const {
  // Finishing a copy leaves this one open for more bytes.
  Context copy = *context_;
  std::array<std::uint8_t, SHA256_DIGEST_LENGTH> digest{};
  SHA256Final(digest.data(), &copy.md);
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (const std::uint8_t byte : digest) {
    text.push_back(kHex[byte >> 4U]);
    text.push_back(kHex[byte & 0xFU]);
  }
  return text;
}

std::string sha256Hex(std::string_view bytes) {
  Sha256 hash;
  hash.update(bytes);
  return hash.hexDigest();
}

}  // namespace duomaze
