// SHA-1 (FIPS 180-4, section 6.1), for the integrity line of a leap-second list.  Not a
// security measure: the list's own hash guards against a damaged or hand-edited file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvadel::time {

// The digest as five 32-bit words H0..H4, the way leap-second lists print it.
using sha1_digest = std::array<std::uint32_t, 5>;

// An incremental SHA-1: feed the message in any number of pieces, then finish once.
// Holds all its state; no allocation, no global data.
class sha1 {
 public:
  // Appends bytes to the message.  Messages of up to 2^61 - 1 bytes are digested.
  void update(std::string_view bytes) noexcept;
  // The digest of everything fed so far.  The object is used up: feed it no more.
  sha1_digest finish() noexcept;

 private:
  void compress() noexcept;  // processes block_ into h_

  sha1_digest h_{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  std::array<unsigned char, 64> block_{};
  std::size_t fill_ = 0;      // bytes waiting in block_
  std::uint64_t length_ = 0;  // message length in bytes
};

// The digest of a whole message.
sha1_digest sha1_of(std::string_view message) noexcept;

}  // namespace orvadel::time
