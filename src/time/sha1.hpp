// SHA-1 of the integrity line of a leap-second list, by OpenSSL's libcrypto.  Not a
// security measure: the list's own hash guards against a damaged or hand-edited file.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace orvadel::time {

// The digest as five 32-bit words H0..H4, the way leap-second lists print it.
using sha1_digest = std::array<std::uint32_t, 5>;

// An incremental SHA-1: feed the message in any number of pieces, then finish once.
class sha1 {
 public:
  sha1() noexcept;
  ~sha1();
  sha1(const sha1&) = delete;
  sha1& operator=(const sha1&) = delete;

  // Appends bytes to the message.
  void update(std::string_view bytes) noexcept;
  // The digest of everything fed so far; all zero bits (which no list prints) when
  // libcrypto could not digest.  The object is used up: feed it no more.
  sha1_digest finish() noexcept;

 private:
  void* context_;  // EVP_MD_CTX, or nullptr when none could be had
  bool ok_;
};

// The digest of a whole message.
sha1_digest sha1_of(std::string_view message) noexcept;

}  // namespace orvadel::time
