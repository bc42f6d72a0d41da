/*
 * Computes SHA-1 through a libcrypto context, with one success flag that any failed step clears,
 * so that later updates do nothing and the digest comes out as zeros.
 */
#include "time/sha1.hpp"

#include <openssl/evp.h>

namespace orvadel::time {

sha1::sha1() noexcept : context_(EVP_MD_CTX_new()), ok_(false) {
  if (context_) {
    ok_ = EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(context_), EVP_sha1(), nullptr) == 1;
  }
}

// EVP_MD_CTX_free accepts the null left by a failed allocation.
sha1::~sha1() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_)); }

void sha1::update(std::string_view bytes) noexcept {
  if (ok_ && !bytes.empty()) {
    ok_ = EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_), bytes.data(), bytes.size()) == 1;
  }
}

sha1_digest sha1::finish() noexcept {
  sha1_digest words{};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!ok_ || EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_), digest, &size) != 1 ||
      size != 20) {
    return words;
  }
  // A second finish now returns zeros instead of finalizing a spent context.
  ok_ = false;
  // Big-endian words, as FIPS 180-4 writes H0..H4.
  for (std::size_t i = 0; i < words.size(); ++i) {
    // Bytes 01 23 45 67 give 0x01234567; widening first keeps the shifts unsigned.
    words[i] = (std::uint32_t{digest[4 * i]} << 24) | (std::uint32_t{digest[4 * i + 1]} << 16) |
               (std::uint32_t{digest[4 * i + 2]} << 8) | std::uint32_t{digest[4 * i + 3]};
  }
  return words;
}

sha1_digest sha1_of(std::string_view message) noexcept {
  sha1 s;
  s.update(message);
  return s.finish();
}

}  // namespace orvadel::time
