/*
 * Computes SHA-256 through OpenSSL's EVP interface, with the digest context held in a Context that
 * frees it on destruction. The constructor starts the digest, update feeds bytes, and hexDigest
 * finishes a copy. Any failed OpenSSL call throws std::runtime_error.
 */
#include "net/Sha256.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace duomaze {

struct Sha256::Context {
  struct Free {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
  };
  // EVP_MD_CTX_new can return null; both the constructor and hexDigest check for that before use.
  std::unique_ptr<EVP_MD_CTX, Free> evp{EVP_MD_CTX_new()};
};

namespace {

void require(bool done, const char* what) {
  if (!done) {
    throw std::runtime_error(std::string("SHA-256: ") + what + " failed");
  }
}

}  // namespace

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  require(context_->evp != nullptr, "allocating the context");
  require(EVP_DigestInit_ex(context_->evp.get(), EVP_sha256(), nullptr) == 1, "initialising");
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
  require(EVP_DigestUpdate(context_->evp.get(), bytes.data(), bytes.size()) == 1, "hashing");
}

std::string Sha256::hexDigest() const {
  // Finishing a copy leaves this one open for more bytes.
  const Context copy;
  require(copy.evp != nullptr && EVP_MD_CTX_copy_ex(copy.evp.get(), context_->evp.get()) == 1,
          "copying the context");
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  require(EVP_DigestFinal_ex(copy.evp.get(), digest.data(), &length) == 1, "finishing");
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string text;
  // length is the size EVP_DigestFinal_ex reports, 32 bytes for SHA-256, which gives 64 hex
  // digits.
  text.reserve(std::size_t{length} * 2);
  for (unsigned int i = 0; i < length; ++i) {
    text.push_back(kHex[digest[i] >> 4U]);
    text.push_back(kHex[digest[i] & 0xFU]);
  }
  return text;
}

std::string sha256Hex(std::string_view bytes) {
  Sha256 hash;
  hash.update(bytes);
  return hash.hexDigest();
}

}  // namespace duomaze
